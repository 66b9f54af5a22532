import { act, render, screen } from '@testing-library/react';
import {
  applyProductTheme,
  nextThemePreference,
  parseThemePreference,
  PRODUCT_THEME_STYLE_ID,
  resolveTheme,
  THEME_PREF_KEY,
} from './theme';
import { ThemeProvider, useTheme } from './theme_provider';

function Probe() {
  const { theme, resolved, cycleTheme } = useTheme();
  return (
    <button type="button" onClick={cycleTheme}>
      {theme}/{resolved}
    </button>
  );
}

describe('theme preference', () => {
  it.each([
    ['light', false, 'light'],
    ['dark', false, 'dark'],
    ['auto', true, 'dark'],
    ['auto', false, 'light'],
  ] as const)('%s with a dark system %s resolves to %s', (preference, systemDark, resolved) => {
    expect(resolveTheme(preference, systemDark)).toBe(resolved);
  });

  it('reads anything unknown as auto and cycles light → dark → auto → light', () => {
    expect([null, '', 'sepia', 'dark'].map(parseThemePreference)).toEqual([
      'auto',
      'auto',
      'auto',
      'dark',
    ]);
    expect(
      ['light', 'dark', 'auto'].map((p) => nextThemePreference(parseThemePreference(p))),
    ).toEqual(['dark', 'auto', 'light']);
  });

  it('follows a change made in another window and marks the document', () => {
    localStorage.setItem(THEME_PREF_KEY, 'light');
    render(<ThemeProvider>{() => <Probe />}</ThemeProvider>);
    expect(screen.getByRole('button')).toHaveTextContent('light/light');
    expect(document.documentElement).toHaveClass('light');

    act(() => {
      localStorage.setItem(THEME_PREF_KEY, 'dark');
      window.dispatchEvent(new StorageEvent('storage', { key: THEME_PREF_KEY, newValue: 'dark' }));
    });
    expect(screen.getByRole('button')).toHaveTextContent('dark/dark');
    expect(document.documentElement).toHaveClass('dark');
    expect(document.documentElement).not.toHaveClass('light');
    expect(document.documentElement.style.colorScheme).toBe('dark');

    act(() => screen.getByRole('button').click());
    expect(localStorage.getItem(THEME_PREF_KEY)).toBe('auto');
  });

  it('replaces the product theme style element instead of adding another', () => {
    applyProductTheme();
    applyProductTheme();
    expect(document.documentElement.getAttribute('data-tavrin-theme')).toBe('ads');
    expect(document.querySelectorAll(`#${PRODUCT_THEME_STYLE_ID}`)).toHaveLength(1);
  });
});
