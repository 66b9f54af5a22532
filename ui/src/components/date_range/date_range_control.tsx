import { Alert, Button, Group, Stack, Tabs, Text, TextInput } from '@mantine/core';
import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { DEFAULT_MAX_RANGE_DAYS, isValidRange, type DatePreset, type DateRange } from '../../i18n';
import { dateRangeTexts, presetLabel } from './labels';

export interface DateRangeControlProps {
  /** The chosen preset; "custom" shows the date fields. */
  value: DatePreset;
  presets: readonly DatePreset[];
  /** A preset other than custom reports just its name; custom reports both dates. */
  onChange: (preset: DatePreset, range?: DateRange) => void;
  /** Dates the custom fields start from. */
  from?: string;
  to?: string;
  maxDays?: number;
  /** Replaces the label of "today". */
  todayLabel?: string;
  /** Shown before the tabs. */
  leading?: ReactNode;
  /** Shown after the tabs, outside custom mode. */
  trailing?: ReactNode;
  caption?: ReactNode;
  /** Interface language; the translation layer's by default. */
  language?: string;
}

export function DateRangeControl(props: DateRangeControlProps) {
  const { i18n } = useTranslation();
  const language = props.language ?? i18n?.resolvedLanguage ?? i18n?.language;
  const texts = dateRangeTexts(language);
  const maxDays = props.maxDays ?? DEFAULT_MAX_RANGE_DAYS;
  const [customOpen, setCustomOpen] = useState(false);
  const [from, setFrom] = useState(props.from ?? '');
  const [to, setTo] = useState(props.to ?? '');
  const showCustom = props.value === 'custom' || customOpen;
  const valid = isValidRange(from, to, maxDays);

  const choose = (next: string | null) => {
    if (!next) return;
    if (next === 'custom') {
      setCustomOpen(true);
      return;
    }
    setCustomOpen(false);
    props.onChange(next as DatePreset);
  };

  const label = (preset: string) =>
    preset === 'today' && props.todayLabel ? props.todayLabel : presetLabel(preset, language);

  return (
    <section aria-label={texts.section} data-tavrin-date-controls="v1">
      <Stack gap="xs">
        <Group gap="sm" wrap="wrap">
          {props.leading}
          <Tabs value={showCustom ? 'custom' : props.value} onChange={choose} variant="pills">
            <Tabs.List aria-label={texts.tabs}>
              {props.presets.map((preset) => (
                <Tabs.Tab key={preset} value={preset}>
                  {label(preset)}
                </Tabs.Tab>
              ))}
            </Tabs.List>
          </Tabs>
          {!showCustom && props.trailing}
        </Group>
        {showCustom && (
          <Group gap="xs" align="flex-end" wrap="wrap">
            <TextInput
              type="date"
              label={texts.start}
              value={from}
              onChange={(e) => setFrom(e.currentTarget.value)}
            />
            <Text pb={6}>{texts.between}</Text>
            <TextInput
              type="date"
              label={texts.end}
              value={to}
              onChange={(e) => setTo(e.currentTarget.value)}
            />
            <Button disabled={!valid} onClick={() => props.onChange('custom', { from, to })}>
              {texts.apply}
            </Button>
          </Group>
        )}
        {showCustom && from !== '' && to !== '' && !valid && (
          <Alert color="red" variant="light">
            {texts.invalid(maxDays)}
          </Alert>
        )}
        {props.caption && (
          <Text size="xs" c="dimmed">
            {props.caption}
          </Text>
        )}
      </Stack>
    </section>
  );
}
