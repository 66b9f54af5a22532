import { Button, Popover } from '@mantine/core';
import { IconCalendar } from '@tabler/icons-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { DateRangeControl, presetLabel } from '../components/date_range';
import { isChinese, presetRange, type DatePreset, type DateRange } from '../i18n';

/** The presets the scope bar offers, in their order. */
export const SCOPE_PRESETS: readonly DatePreset[] = [
  'yesterday',
  '7d',
  '14d',
  '30d',
  'month',
  'custom',
];

/** The first preset whose range today is exactly the scope's dates; else "custom". */
export function shownPreset(
  range: DateRange,
  timeZone: string | null,
  now: Date = new Date(),
): DatePreset {
  const match = SCOPE_PRESETS.find((preset) => {
    const presetDates = presetRange(preset, timeZone, now);
    return presetDates !== null && presetDates.from === range.from && presetDates.to === range.to;
  });
  return match ?? 'custom';
}

const monthDay = (date: string) => `${date.slice(5, 7)}-${date.slice(8, 10)}`;

export function compactDateTexts(language: string | undefined) {
  return isChinese(language)
    ? {
        button: '日期范围',
        caption: (range: DateRange) =>
          `${range.from} — ${range.to} · 站点报表日期；近 N 天为已结束的自然日`,
      }
    : {
        button: 'Date range',
        caption: (range: DateRange) =>
          `${range.from} — ${range.to} · Source report dates; last N days are completed calendar days`,
      };
}

export interface ScopeDateRangeProps {
  range: DateRange;
  timeZone: string | null;
  onChange: (range: DateRange) => void;
}

/** A button with the preset and both dates that opens the date-range control in a popover. */
export function ScopeDateRange({ range, timeZone, onChange }: ScopeDateRangeProps) {
  const { i18n } = useTranslation();
  const language = i18n?.resolvedLanguage ?? i18n?.language;
  const texts = compactDateTexts(language);
  const [opened, setOpened] = useState(false);
  const preset = shownPreset(range, timeZone);

  const choose = (next: DatePreset, custom?: DateRange) => {
    const chosen = next === 'custom' ? custom : presetRange(next, timeZone);
    if (!chosen) return;
    setOpened(false);
    onChange(chosen);
  };

  return (
    <Popover opened={opened} onChange={setOpened} position="bottom-start" shadow="md" withinPortal>
      <Popover.Target>
        <Button
          variant="default"
          size="xs"
          aria-label={texts.button}
          leftSection={<IconCalendar size={14} />}
          onClick={() => setOpened((open) => !open)}
        >
          {`${presetLabel(preset, language)} ${monthDay(range.from)} — ${monthDay(range.to)}`}
        </Button>
      </Popover.Target>
      <Popover.Dropdown>
        <DateRangeControl
          value={preset}
          presets={SCOPE_PRESETS}
          onChange={choose}
          from={range.from}
          to={range.to}
          language={language}
          caption={texts.caption(range)}
        />
      </Popover.Dropdown>
    </Popover>
  );
}
