import js from '@eslint/js';
import globals from 'globals';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';
import pageBoundaries from './eslint/page_boundaries.js';

// The folders of src/ may only import downwards; these rules keep the arrows honest.
const appFolders = [
  'host',
  'api',
  'auth',
  'scope',
  'components',
  'signin',
  'notify',
  'i18n',
  'pages',
  'shell',
];
const forbid = (...folders) => ({
  'no-restricted-imports': [
    'error',
    {
      patterns: [
        ...folders.map((f) => ({
          group: [`**/${f}`, `**/${f}/**`],
          message: `This folder may not import from ${f}/.`,
        })),
        { group: ['**/testing', '**/testing/**'], message: 'Only tests import testing/.' },
      ],
    },
  ],
});
const except = (...allowed) => appFolders.filter((f) => !allowed.includes(f));

export default tseslint.config(
  { ignores: ['dist', 'node_modules', 'test-results', 'playwright-report'] },
  {
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    files: ['**/*.{ts,tsx}'],
    languageOptions: { ecmaVersion: 2023, globals: { ...globals.browser } },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      '@typescript-eslint/no-explicit-any': 'error',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_' }],
    },
  },
  { files: ['src/host/**', 'src/api/**', 'src/i18n/**'], rules: forbid(...except()) },
  { files: ['src/auth/**'], rules: forbid(...except('api', 'host')) },
  // The scope bar is built on the shared date functions and the date-range control.
  {
    files: ['src/scope/**'],
    rules: forbid(...except('api', 'auth', 'host', 'i18n', 'components')),
  },
  { files: ['src/components/**'], rules: forbid(...except('i18n')) },
  {
    files: ['src/signin/**', 'src/notify/**'],
    rules: forbid(...except('api', 'auth', 'host', 'i18n', 'components')),
  },
  // Pages stand on the shared folders only: not on the shell, the host bridge or another page.
  {
    files: ['src/pages/**'],
    plugins: { pages: pageBoundaries },
    rules: {
      ...forbid(...except('api', 'auth', 'scope', 'notify', 'i18n', 'components')),
      'pages/no-sibling-page-imports': 'error',
    },
  },
  // Tests may use testing/ and anything they exercise.
  {
    files: ['src/**/*.test.{ts,tsx}', 'src/**/__tests__/**', 'src/testing/**'],
    rules: { 'no-restricted-imports': 'off' },
  },
  { files: ['e2e/**', '*.config.ts'], languageOptions: { globals: { ...globals.node } } },
);
