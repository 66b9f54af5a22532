import type { AdTypeCode } from '../ad_types';
import {
  allowedActions,
  childLabel,
  editBody,
  rowCapability,
  type ChildKind,
} from '../child_actions';

const rights = (scopes: string[]) => ({ has: (scope: string) => scopes.includes(scope) });

const ALL = rights([
  'ads:ad-group:manage',
  'ads:ad-group:delete',
  'ads:ad:manage',
  'ads:ad:delete',
  'ads:campaign:manage',
  'ads:campaign:delete',
  'ads:product-target:manage',
  'ads:product-target:delete',
]);

describe('what each ad type allows on a child row', () => {
  // [kind, ad type, negative, level, edit name, edit bid, pause/enable, archive, notice]
  it.each<
    [
      ChildKind,
      AdTypeCode,
      boolean,
      string | undefined,
      boolean,
      boolean,
      boolean,
      boolean,
      string?,
    ]
  >([
    ['group', 'sp', false, undefined, true, true, true, true],
    ['group', 'sd', false, undefined, true, true, true, true],
    ['group', 'sb', false, undefined, true, false, true, true],
    ['ad', 'sp', false, undefined, false, false, true, true],
    ['ad', 'sb', false, undefined, false, false, false, false, 'sbAds'],
    ['keyword', 'sp', false, undefined, false, true, true, true],
    ['keyword', 'sp', true, undefined, false, false, true, true],
    ['keyword', 'sb', true, undefined, false, false, false, true],
    ['keyword', 'sb', true, 'campaign', false, false, false, true],
    ['target', 'sd', false, undefined, false, true, true, true],
    ['target', 'sb', true, 'campaign', false, false, true, true],
    ['target', 'sd', true, 'adgroup', false, false, true, true],
    ['target', 'sd', true, 'campaign', false, false, false, false, 'campaignNegativeTarget'],
  ])(
    '%s %s negative=%s level=%s',
    (kind, code, negative, level, name, bid, toggle, archive, notice) => {
      const allowed = allowedActions(kind, code, negative, { level });
      expect(allowed).toEqual({
        editName: name,
        editBid: bid,
        toggle,
        archive,
        ...(notice ? { notice } : {}),
      });
    },
  );
});

describe('what a user may do on a row now', () => {
  const row = { id: 'k1', state: 'enabled' };
  it.each([
    ['with both rights', ALL, row, { editName: false, editBid: true, toggle: true, archive: true }],
    [
      'without the delete right',
      rights(['ads:campaign:manage']),
      row,
      { editName: false, editBid: true, toggle: true, archive: false },
    ],
    [
      'on an archived row, whatever the case',
      ALL,
      { id: 'k1', state: 'ARCHIVED' },
      { editName: false, editBid: false, toggle: false, archive: false },
    ],
  ])('%s', (_case, permissions, target, expected) => {
    expect(rowCapability('keyword', 'sp', false, target, permissions)).toEqual(expected);
  });
});

describe('row labels and edits', () => {
  it.each([
    [{ id: 'x', name: 'Group', keywordText: 'kw' }, 'Group'],
    [{ id: 'x', keywordText: 'kw', sku: 'S' }, 'kw'],
    [{ id: 'x', targetValue: 'B0', asin: 'A' }, 'B0'],
    [{ id: 'x', sku: '', asin: 'B01' }, 'B01'],
    [{ id: 'x' }, 'x'],
  ])('labels %o as %s', (row, label) => {
    expect(childLabel(row)).toBe(label);
  });

  it.each([
    [
      'group',
      { name: '  New  ', bid: '1.5' },
      { ok: true, body: { name: 'New', defaultBid: 1.5 } },
    ],
    [
      'group',
      { name: 'n'.repeat(256), bid: '1' },
      { ok: true, body: { name: 'n'.repeat(256), defaultBid: 1 } },
    ],
    ['group', { name: 'n'.repeat(257), bid: '1' }, { ok: false, error: 'childEdit.invalidName' }],
    ['group', { name: '   ', bid: '1' }, { ok: false, error: 'childEdit.invalidName' }],
    ['keyword', { bid: '0' }, { ok: false, error: 'childEdit.invalidBid' }],
    ['keyword', { bid: '' }, { ok: false, error: 'childEdit.invalidBid' }],
    ['keyword', { bid: 'abc' }, { ok: false, error: 'childEdit.invalidBid' }],
    ['keyword', { bid: '0.35' }, { ok: true, body: { bid: 0.35 } }],
  ] as const)('%s edit %o', (kind, fields, expected) => {
    const editable = { name: kind === 'group', bid: true };
    expect(editBody(kind, fields, editable)).toEqual(expected);
  });
});
