import { IconDeviceDesktop, IconMoon, IconSun } from '@tabler/icons-react';
import { useTranslation } from 'react-i18next';
import type { ThemePreference } from './theme';
import { useTheme } from './theme_provider';

const OPTIONS: { value: ThemePreference; key: string; text: string; Icon: typeof IconSun }[] = [
  { value: 'light', key: 'theme.light', text: '浅色', Icon: IconSun },
  { value: 'dark', key: 'theme.dark', text: '深色', Icon: IconMoon },
  { value: 'auto', key: 'theme.auto', text: '跟随系统', Icon: IconDeviceDesktop },
];

export function ThemeSwitch() {
  const { t } = useTranslation('common');
  const { theme, setTheme } = useTheme();
  return (
    <div
      className="tavrin-theme-switch"
      role="radiogroup"
      aria-label={t('theme.label', { defaultValue: '主题' })}
    >
      {OPTIONS.map(({ value, key, text, Icon }) => {
        const label = t(key, { defaultValue: text });
        return (
          <button
            key={value}
            type="button"
            role="radio"
            aria-checked={theme === value}
            aria-label={label}
            title={label}
            data-active={theme === value || undefined}
            onClick={() => setTheme(value)}
          >
            <Icon size={14} />
          </button>
        );
      })}
    </div>
  );
}
