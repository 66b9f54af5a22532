import {
  clearDeviceHistory,
  ENC_KEY_STORAGE,
  forgetCompany,
  LOGIN_HISTORY_KEY,
  readLoginHistory,
  rememberLogin,
} from './login_history';
import { forgetSavedPassword, readSavedPassword, savePassword } from './saved_passwords';

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});

describe('login history', () => {
  it('keeps ten companies, newest first, one entry per company', () => {
    for (let i = 1; i <= 11; i += 1) rememberLogin(`c${i}`, `u${i}`);
    expect(readLoginHistory().records.map((r) => r.company)).toEqual([
      'c11',
      'c10',
      'c9',
      'c8',
      'c7',
      'c6',
      'c5',
      'c4',
      'c3',
      'c2',
    ]);
    rememberLogin(' c5 ', 'someone-else');
    const records = readLoginHistory().records;
    expect(records[0]).toEqual({ company: 'c5', username: 'someone-else' });
    expect(records.filter((r) => r.company === 'c5')).toHaveLength(1);
  });

  it('adds nothing with an empty company or user name', () => {
    rememberLogin('  ', 'u');
    rememberLogin('c', ' ');
    expect(readLoginHistory().records).toEqual([]);
  });

  it.each([
    'not json',
    '42',
    '{"records":"x","savedPasswords":[1]}',
    '{"records":[{"company":1}]}',
  ])('reads %s as empty', (raw) => {
    localStorage.setItem(LOGIN_HISTORY_KEY, raw);
    expect(readLoginHistory().records).toEqual([]);
  });

  it('forgetting a company removes all its saved passwords and nothing else', async () => {
    rememberLogin('acme', 'ann');
    rememberLogin('acme2', 'bob');
    await savePassword('acme', 'ann', 'p1');
    await savePassword('acme', 'carl', 'p2');
    await savePassword('acme2', 'bob', 'p3');
    forgetCompany('acme');
    const history = readLoginHistory();
    expect(history.records.map((r) => r.company)).toEqual(['acme2']);
    expect(Object.keys(history.savedPasswords)).toEqual(['acme2::bob']);
  });
});

describe('saved passwords', () => {
  it('round-trips under the session key and can be forgotten', async () => {
    await savePassword('acme', 'ann', 'sécret 密码');
    expect(sessionStorage.getItem(ENC_KEY_STORAGE)).toMatch(/^[A-Za-z0-9+/]+=*$/);
    expect(readLoginHistory().savedPasswords['acme::ann']).not.toContain('sécret');
    await expect(readSavedPassword('acme', 'ann')).resolves.toBe('sécret 密码');
    await expect(readSavedPassword('acme', 'bob')).resolves.toBeNull();
    forgetSavedPassword('acme', 'ann');
    await expect(readSavedPassword('acme', 'ann')).resolves.toBeNull();
  });

  it('is absent after a restart and saved again under a fresh key', async () => {
    await savePassword('acme', 'ann', 'first');
    const oldKey = sessionStorage.getItem(ENC_KEY_STORAGE);
    sessionStorage.clear(); // a new window session: local storage survives, the key does not
    await expect(readSavedPassword('acme', 'ann')).resolves.toBeNull();
    expect(sessionStorage.getItem(ENC_KEY_STORAGE)).toBeNull();

    await savePassword('acme', 'ann', 'second');
    expect(sessionStorage.getItem(ENC_KEY_STORAGE)).not.toBe(oldKey);
    await expect(readSavedPassword('acme', 'ann')).resolves.toBe('second');
  });

  it('an entry sealed under another key or damaged reads as absent', async () => {
    await savePassword('acme', 'ann', 'pw');
    const history = readLoginHistory();
    localStorage.setItem(
      LOGIN_HISTORY_KEY,
      JSON.stringify({ ...history, savedPasswords: { 'acme::ann': '!!' } }),
    );
    await expect(readSavedPassword('acme', 'ann')).resolves.toBeNull();
  });

  it('clearing the device history drops history and key', async () => {
    await savePassword('acme', 'ann', 'pw');
    rememberLogin('acme', 'ann');
    clearDeviceHistory();
    expect(localStorage.getItem(LOGIN_HISTORY_KEY)).toBeNull();
    expect(sessionStorage.getItem(ENC_KEY_STORAGE)).toBeNull();
  });
});
