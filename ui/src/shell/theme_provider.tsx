import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useState,
  type ReactNode,
} from 'react';
import {
  applyResolvedTheme,
  nextThemePreference,
  parseThemePreference,
  readThemePreference,
  resolveTheme,
  storeThemePreference,
  systemDarkQuery,
  THEME_PREF_KEY,
  type ResolvedTheme,
  type ThemePreference,
} from './theme';

export interface ThemeState {
  theme: ThemePreference;
  resolved: ResolvedTheme;
  setTheme: (value: ThemePreference) => void;
  cycleTheme: () => void;
}

const ThemeContext = createContext<ThemeState | null>(null);

function useSystemDark(): boolean {
  const [dark, setDark] = useState(() => systemDarkQuery()?.matches ?? false);
  useEffect(() => {
    const query = systemDarkQuery();
    if (!query) return undefined;
    const onChange = () => setDark(query.matches);
    query.addEventListener('change', onChange);
    return () => query.removeEventListener('change', onChange);
  }, []);
  return dark;
}

export function ThemeProvider({ children }: { children: (resolved: ResolvedTheme) => ReactNode }) {
  const [theme, setThemeState] = useState<ThemePreference>(readThemePreference);
  const systemDark = useSystemDark();
  const resolved = resolveTheme(theme, systemDark);

  useEffect(() => applyResolvedTheme(resolved), [resolved]);

  // Another window of this origin changed the preference.
  useEffect(() => {
    const onStorage = (event: StorageEvent) => {
      if (event.key === THEME_PREF_KEY || event.key === null)
        setThemeState(parseThemePreference(event.newValue));
    };
    window.addEventListener('storage', onStorage);
    return () => window.removeEventListener('storage', onStorage);
  }, []);

  const setTheme = useCallback((value: ThemePreference) => {
    storeThemePreference(value);
    setThemeState(value);
  }, []);
  const cycleTheme = useCallback(() => {
    setThemeState((current) => {
      const next = nextThemePreference(current);
      storeThemePreference(next);
      return next;
    });
  }, []);

  const value = useMemo(
    () => ({ theme, resolved, setTheme, cycleTheme }),
    [theme, resolved, setTheme, cycleTheme],
  );
  return <ThemeContext.Provider value={value}>{children(resolved)}</ThemeContext.Provider>;
}

export function useTheme(): ThemeState {
  const state = useContext(ThemeContext);
  if (!state) throw new Error('useTheme() must be called inside <ThemeProvider>');
  return state;
}
