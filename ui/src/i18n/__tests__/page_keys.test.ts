/// <reference types="node" />
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import { LANGUAGES } from '../namespaces';
import { readLocaleFile } from '../../testing/handlers/locales';

const PAGES_DIR = resolve(__dirname, '../../pages');

function sourceFiles(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const full = join(folder, entry.name);
    if (entry.isDirectory()) return entry.name === '__tests__' ? [] : sourceFiles(full);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [full] : [];
  });
}

/** The namespace a file's unprefixed keys belong to: the first one it asks useTranslation for. */
function defaultNamespace(source: string): string {
  const match = /useTranslation\(\s*(?:\[\s*)?['"]([\w-]+)['"]/.exec(source);
  return match ? match[1] : 'common';
}

interface UsedKey {
  file: string;
  ns: string;
  key: string;
}

/** Every literal key a page passes to t() or i18nKey, with its namespace. */
function literalKeys(file: string, source: string): UsedKey[] {
  const ns = defaultNamespace(source);
  const found: UsedKey[] = [];
  const patterns = [
    /\bt\(\s*(['"])([^'"`$]+)\1/g,
    /\bt\(\s*`([^`$]+)`/g,
    /i18nKey=\{?\s*(['"])([^'"]+)\1/g,
  ];
  for (const pattern of patterns) {
    for (const match of source.matchAll(pattern)) {
      const text = match[match.length - 1];
      const cut = text.indexOf(':');
      found.push(
        cut > 0
          ? { file, ns: text.slice(0, cut), key: text.slice(cut + 1) }
          : { file, ns, key: text },
      );
    }
  }
  return found;
}

function lookup(tree: unknown, key: string): unknown {
  return key
    .split('.')
    .reduce<unknown>(
      (node, part) =>
        node && typeof node === 'object' ? (node as Record<string, unknown>)[part] : undefined,
      tree,
    );
}

const files = sourceFiles(PAGES_DIR).map((file) => ({
  file: relative(PAGES_DIR, file),
  source: readFileSync(file, 'utf8'),
}));

describe('texts of the pages', () => {
  it('finds the literal keys of a page', () => {
    const source = `const { t } = useTranslation(['accounts', 'nav']);
      t('list.connected'); t("nav:items.adAccounts"); t(\`list.reauth\`); t(\`states.\${s}\`);
      <Trans i18nKey="list.total" />`;
    expect(literalKeys('x.tsx', source).map(({ ns, key }) => `${ns}:${key}`)).toEqual([
      'accounts:list.connected',
      'nav:items.adAccounts',
      'accounts:list.reauth',
      'accounts:list.total',
    ]);
  });

  it.each(LANGUAGES)('exist in the %s locale files for every literal key', (language) => {
    const missing = files
      .flatMap(({ file, source }) => literalKeys(file, source))
      .filter(({ ns, key }) => typeof lookup(readLocaleFile(language, ns), key) !== 'string')
      .map(({ file, ns, key }) => `${file}: ${ns}:${key}`);
    expect(missing).toEqual([]);
  });

  // A raw value shown when no text exists for it (an unknown state) is data, not a text.
  it('come from the locale files, not from inline default texts', () => {
    const inline = files
      .filter(({ source }) => /defaultValue\s*:\s*['"`]/.test(source))
      .map(({ file }) => file);
    expect(inline).toEqual([]);
  });
});
