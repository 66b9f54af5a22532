import { isChinese } from '../../i18n';

interface Texts {
  section: string;
  tabs: string;
  presets: Record<string, string>;
  lastDays: (n: number) => string;
  start: string;
  end: string;
  between: string;
  apply: string;
  invalid: (maxDays: number) => string;
}

const ZH: Texts = {
  section: '日期与时区',
  tabs: '统计周期',
  presets: {
    today: '站点今日',
    yesterday: '昨天',
    month: '本月',
    last_month: '上月',
    ytd: '今年',
    custom: '自定义',
  },
  lastDays: (n) => `近 ${n} 天`,
  start: '开始日期',
  end: '结束日期',
  between: '至',
  apply: '应用日期',
  invalid: (maxDays) => `请选择不超过 ${maxDays} 天的有效日期范围`,
};

const EN: Texts = {
  section: 'Date and timezone',
  tabs: 'Reporting period',
  presets: {
    today: 'Site today',
    yesterday: 'Yesterday',
    month: 'This month',
    last_month: 'Last month',
    ytd: 'YTD',
    custom: 'Custom',
  },
  lastDays: (n) => `Last ${n} days`,
  start: 'Start date',
  end: 'End date',
  between: 'to',
  apply: 'Apply dates',
  invalid: (maxDays) => `Choose a valid range of at most ${maxDays} days`,
};

/** The control's texts are built in, Chinese unless the interface language is another. */
export function dateRangeTexts(language: string | undefined): Texts {
  return isChinese(language) ? ZH : EN;
}

export function presetLabel(preset: string, language: string | undefined): string {
  const texts = dateRangeTexts(language);
  const lastDays = /^(\d+)d$/.exec(preset);
  if (lastDays) return texts.lastDays(Number(lastDays[1]));
  return texts.presets[preset] ?? preset;
}
