/// <reference types="node" />
import { ESLint } from 'eslint';
import { resolve } from 'node:path';

const UI_DIR = resolve(__dirname, '../../..');

// The real lint configuration, run on a few lines as if they were a page's file.
async function importProblems(file: string, specifier: string): Promise<string[]> {
  const eslint = new ESLint({ cwd: UI_DIR });
  const [result] = await eslint.lintText(
    `import * as m from '${specifier}';\nexport const n = m;\n`,
    {
      filePath: resolve(UI_DIR, file),
    },
  );
  return result.messages
    .filter((message) => message.ruleId !== null && /imports/.test(message.ruleId))
    .map((message) => message.ruleId ?? '');
}

describe('what a page may import', { timeout: 60_000 }, () => {
  it.each([
    ['its own client', 'src/pages/accounts/x.ts', './accounts_client', []],
    [
      'a file of its own page from a sub-folder',
      'src/pages/campaigns/components/x.tsx',
      '../campaigns_client',
      [],
    ],
    ['the scope layer', 'src/pages/accounts/x.ts', '../../scope', []],
    ['a shared component', 'src/pages/accounts/x.ts', '../../components/confirm_dialog', []],
    [
      'another page',
      'src/pages/accounts/x.ts',
      '../campaigns/campaigns_client',
      ['pages/no-sibling-page-imports'],
    ],
    [
      'another page from a sub-folder',
      'src/pages/campaigns/components/x.tsx',
      '../../accounts/accounts_client',
      ['pages/no-sibling-page-imports'],
    ],
    ['the shell', 'src/pages/accounts/x.ts', '../../shell/tab_routes', ['no-restricted-imports']],
    ['the host bridge', 'src/pages/accounts/x.ts', '../../host', ['no-restricted-imports']],
    ['the sign-in screen', 'src/pages/accounts/x.ts', '../../signin', ['no-restricted-imports']],
  ])('%s', async (_case, file, specifier, expected) => {
    expect(await importProblems(file, specifier)).toEqual(expected);
  });
});
