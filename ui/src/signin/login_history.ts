import { readItem, removeItem, writeItem } from '../auth/web_storage';

export const LOGIN_HISTORY_KEY = 'tavrin_login_history';
export const ENC_KEY_STORAGE = 'tavrin_enc_key';
export const MAX_HISTORY = 10;

export interface LoginRecord {
  company: string;
  username: string;
}

export interface LoginHistory {
  records: LoginRecord[];
  savedPasswords: Record<string, string>;
}

export function passwordKey(company: string, username: string): string {
  return `${company}::${username}`;
}

function emptyHistory(): LoginHistory {
  return { records: [], savedPasswords: {} };
}

function isRecord(value: unknown): value is LoginRecord {
  if (typeof value !== 'object' || value === null) return false;
  const entry = value as Record<string, unknown>;
  return typeof entry.company === 'string' && typeof entry.username === 'string';
}

/** The stored history; anything unreadable counts as an empty one. */
export function readLoginHistory(): LoginHistory {
  const raw = readItem('local', LOGIN_HISTORY_KEY);
  if (!raw) return emptyHistory();
  try {
    const parsed: unknown = JSON.parse(raw);
    if (typeof parsed !== 'object' || parsed === null) return emptyHistory();
    const { records, savedPasswords } = parsed as Record<string, unknown>;
    const passwords: Record<string, string> = {};
    if (typeof savedPasswords === 'object' && savedPasswords !== null) {
      for (const [key, value] of Object.entries(savedPasswords)) {
        if (typeof value === 'string') passwords[key] = value;
      }
    }
    return {
      records: Array.isArray(records) ? records.filter(isRecord).slice(0, MAX_HISTORY) : [],
      savedPasswords: passwords,
    };
  } catch {
    return emptyHistory();
  }
}

export function writeLoginHistory(history: LoginHistory): void {
  writeItem('local', LOGIN_HISTORY_KEY, JSON.stringify(history));
}

export function historyCompanies(history: LoginHistory): string[] {
  return history.records.map((record) => record.company);
}

export function usernameFor(history: LoginHistory, company: string): string {
  return history.records.find((record) => record.company === company)?.username ?? '';
}

/** Puts the company first with this user name; the oldest falls out past ten companies. */
export function rememberLogin(company: string, username: string): void {
  const c = company.trim();
  const u = username.trim();
  if (!c || !u) return;
  const history = readLoginHistory();
  const others = history.records.filter((record) => record.company !== c);
  writeLoginHistory({
    ...history,
    records: [{ company: c, username: u }, ...others].slice(0, MAX_HISTORY),
  });
}

/** Forgets the company and every password saved under it. */
export function forgetCompany(company: string): void {
  const history = readLoginHistory();
  const prefix = `${company}::`;
  const savedPasswords = Object.fromEntries(
    Object.entries(history.savedPasswords).filter(([key]) => !key.startsWith(prefix)),
  );
  writeLoginHistory({
    records: history.records.filter((record) => record.company !== company),
    savedPasswords,
  });
}

export function clearDeviceHistory(): void {
  removeItem('local', LOGIN_HISTORY_KEY);
  removeItem('session', ENC_KEY_STORAGE);
}
