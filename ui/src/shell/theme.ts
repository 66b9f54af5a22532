// Colour theme: the user's preference, its resolution against the system setting, and the
// product theme's colour variables.

export type ThemePreference = 'light' | 'dark' | 'auto';
export type ResolvedTheme = 'light' | 'dark';

export const THEME_PREF_KEY = 'tavrin_theme_pref';
export const PRODUCT_THEME = 'ads';
export const PRODUCT_THEME_STYLE_ID = 'tavrin-product-theme';
const DARK_QUERY = '(prefers-color-scheme: dark)';

export function parseThemePreference(value: string | null | undefined): ThemePreference {
  return value === 'light' || value === 'dark' ? value : 'auto';
}

export function readThemePreference(): ThemePreference {
  try {
    return parseThemePreference(window.localStorage.getItem(THEME_PREF_KEY));
  } catch {
    return 'auto';
  }
}

export function storeThemePreference(value: ThemePreference): void {
  try {
    window.localStorage.setItem(THEME_PREF_KEY, value);
  } catch {
    // The choice still applies to this window.
  }
}

export function nextThemePreference(value: ThemePreference): ThemePreference {
  return value === 'light' ? 'dark' : value === 'dark' ? 'auto' : 'light';
}

export function resolveTheme(preference: ThemePreference, systemDark: boolean): ResolvedTheme {
  if (preference === 'auto') return systemDark ? 'dark' : 'light';
  return preference;
}

export function systemDarkQuery(): MediaQueryList | null {
  return typeof window.matchMedia === 'function' ? window.matchMedia(DARK_QUERY) : null;
}

export function applyResolvedTheme(
  resolved: ResolvedTheme,
  root: HTMLElement = document.documentElement,
): void {
  root.classList.remove(resolved === 'dark' ? 'light' : 'dark');
  root.classList.add(resolved);
  root.style.colorScheme = resolved;
}

const PRODUCT_COLOURS = `
:root[data-tavrin-theme="${PRODUCT_THEME}"] {
  --tavrin-brand: #c2304a;
  --tavrin-brand-strong: #9d1f36;
  --tavrin-gradient: linear-gradient(135deg, #c2304a 0%, #7a1a2c 100%);
  --tavrin-rail-bg: #2a0f15;
  --tavrin-rail-fg: #f3d9de;
  --tavrin-panel-bg: #fbf4f5;
  --tavrin-panel-active: #f6dfe3;
  --tavrin-surface: #ffffff;
  --tavrin-surface-muted: #f5f5f7;
  --tavrin-border: #e6e1e3;
  --tavrin-text: #1f1a1c;
  --tavrin-text-muted: #6b6166;
}
:root[data-tavrin-theme="${PRODUCT_THEME}"].dark {
  --tavrin-brand: #e2566e;
  --tavrin-brand-strong: #f07a8e;
  --tavrin-gradient: linear-gradient(135deg, #a3253c 0%, #4d0f1b 100%);
  --tavrin-rail-bg: #160609;
  --tavrin-rail-fg: #e9c7ce;
  --tavrin-panel-bg: #1f1316;
  --tavrin-panel-active: #3a1c23;
  --tavrin-surface: #1a1a1d;
  --tavrin-surface-muted: #232327;
  --tavrin-border: #34303a;
  --tavrin-text: #ece8ea;
  --tavrin-text-muted: #a59ba0;
}`;

/** Marks the document with the product theme and (re)creates its colour variables. */
export function applyProductTheme(doc: Document = document): void {
  doc.documentElement.setAttribute('data-tavrin-theme', PRODUCT_THEME);
  doc.getElementById(PRODUCT_THEME_STYLE_ID)?.remove();
  const style = doc.createElement('style');
  style.id = PRODUCT_THEME_STYLE_ID;
  style.textContent = PRODUCT_COLOURS;
  doc.head.appendChild(style);
}
