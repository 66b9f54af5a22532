// Passwords are kept encrypted in the login history under a key that lives only in session
// storage, so they become unreadable once the window session ends.
import { readItem, writeItem } from '../auth/web_storage';
import { ENC_KEY_STORAGE, passwordKey, readLoginHistory, writeLoginHistory } from './login_history';

const IV_BYTES = 12;

function toBase64(bytes: Uint8Array): string {
  let text = '';
  for (const byte of bytes) text += String.fromCharCode(byte);
  return btoa(text);
}

function fromBase64(text: string): Uint8Array<ArrayBuffer> {
  const raw = atob(text);
  const bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; i += 1) bytes[i] = raw.charCodeAt(i);
  return bytes;
}

async function importKey(base64: string): Promise<CryptoKey> {
  return crypto.subtle.importKey('raw', fromBase64(base64), { name: 'AES-GCM' }, true, [
    'encrypt',
    'decrypt',
  ]);
}

async function keyForSaving(): Promise<CryptoKey> {
  const stored = readItem('session', ENC_KEY_STORAGE);
  if (stored) {
    try {
      return await importKey(stored);
    } catch {
      // An unusable key is replaced below.
    }
  }
  const key = await crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, true, [
    'encrypt',
    'decrypt',
  ]);
  const raw = new Uint8Array(await crypto.subtle.exportKey('raw', key));
  writeItem('session', ENC_KEY_STORAGE, toBase64(raw));
  return key;
}

export async function savePassword(
  company: string,
  username: string,
  password: string,
): Promise<void> {
  const c = company.trim();
  const u = username.trim();
  if (!c || !u || !password.trim()) return;
  try {
    const key = await keyForSaving();
    const iv = crypto.getRandomValues(new Uint8Array(IV_BYTES));
    const sealed = new Uint8Array(
      await crypto.subtle.encrypt({ name: 'AES-GCM', iv }, key, new TextEncoder().encode(password)),
    );
    const blob = new Uint8Array(iv.length + sealed.length);
    blob.set(iv);
    blob.set(sealed, iv.length);
    const history = readLoginHistory();
    writeLoginHistory({
      ...history,
      savedPasswords: { ...history.savedPasswords, [passwordKey(c, u)]: toBase64(blob) },
    });
  } catch {
    // Saving is a convenience; a failure simply leaves nothing saved.
  }
}

/** The saved password, or null when none can be read (no key, no entry, or a key of another session). */
export async function readSavedPassword(company: string, username: string): Promise<string | null> {
  const stored = readItem('session', ENC_KEY_STORAGE);
  if (!stored) return null;
  const entry = readLoginHistory().savedPasswords[passwordKey(company.trim(), username.trim())];
  if (!entry) return null;
  try {
    const blob = fromBase64(entry);
    const key = await importKey(stored);
    const plain = await crypto.subtle.decrypt(
      { name: 'AES-GCM', iv: blob.slice(0, IV_BYTES) },
      key,
      blob.slice(IV_BYTES),
    );
    return new TextDecoder().decode(plain);
  } catch {
    return null;
  }
}

export function forgetSavedPassword(company: string, username: string): void {
  const history = readLoginHistory();
  const key = passwordKey(company.trim(), username.trim());
  if (!(key in history.savedPasswords)) return;
  const savedPasswords = { ...history.savedPasswords };
  delete savedPasswords[key];
  writeLoginHistory({ ...history, savedPasswords });
}
