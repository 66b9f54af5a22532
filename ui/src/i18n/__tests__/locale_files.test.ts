/// <reference types="node" />
import { readdirSync } from 'node:fs';
import { ALL_NAMESPACES, LANGUAGES } from '../namespaces';
import { LOCALES_DIR, readLocaleFile } from '../../testing/handlers/locales';

function dottedKeys(value: unknown, prefix = ''): string[] {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return [prefix];
  return Object.entries(value).flatMap(([k, v]) => dottedKeys(v, prefix ? `${prefix}.${k}` : k));
}

// The Chinese campaign-detail file also answers raw upper-case statuses from the service.
const ZH_ONLY: Record<string, string[]> = {
  campaignDetail: ['status.ENABLED', 'status.PAUSED', 'status.ARCHIVED'],
};

describe('shipped locale files', () => {
  it('ship exactly the known namespaces for every language', () => {
    for (const lng of LANGUAGES) {
      const files = readdirSync(`${LOCALES_DIR}/${lng}`).sort();
      expect(files).toEqual(ALL_NAMESPACES.map((ns) => `${ns}.json`).sort());
    }
  });

  it.each(ALL_NAMESPACES)('"%s" holds the same keys in both languages', (ns) => {
    const zh = readLocaleFile('zh-CN', ns);
    const en = readLocaleFile('en-US', ns);
    expect(zh, `zh-CN/${ns}.json is valid JSON`).not.toBeNull();
    expect(en, `en-US/${ns}.json is valid JSON`).not.toBeNull();
    const zhKeys = dottedKeys(zh).filter((k) => k !== '');
    const enKeys = dottedKeys(en).filter((k) => k !== '');
    const extra = ZH_ONLY[ns] ?? [];
    expect(zhKeys.filter((k) => !extra.includes(k)).sort()).toEqual(enKeys.sort());
    for (const key of extra) expect(zhKeys).toContain(key);
  });
});
