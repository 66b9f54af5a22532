import { categoryOf, categoryTable, BUILT_IN_CATEGORIES } from '../categories';
import { badgeText } from '../notification_bell';
import { mergeFirst, SeenIds } from '../notification_list';
import { parseStreamMessage, type Notification } from '../notification_types';
import { relativeTime } from '../relative_time';
import { compareVersions, updateTier } from '../version';

const NOW = Date.parse('2026-12-12T12:00:00Z');
const ago = (ms: number) => new Date(NOW - ms).toISOString();
const MIN = 60_000;

describe('relative time', () => {
  it.each([
    ['', ''],
    ['not a date', ''],
    [ago(30_000), '刚刚'],
    [ago(59 * MIN), '59 分钟前'],
    [ago(60 * MIN), '1 小时前'],
    [ago(24 * 60 * MIN - 1), '23 小时前'],
    [ago(24 * 60 * MIN), '1 天前'],
    [ago(3 * 24 * 60 * MIN + 5 * MIN), '3 天前'],
  ])('%s reads %s', (createdAt, expected) => {
    expect(relativeTime(createdAt, NOW)).toBe(expected);
  });
});

describe('update tiers', () => {
  it.each([
    ['v1.2.3-beta', '1.2.3', {}, 'uptodate'],
    ['1.2.2', '1.3.0', { minVersion: '1.2.5' }, 'forced'],
    ['1.2.2', '1.3.0', { enforcement: 'recommended' }, 'recommended'],
    ['1.2.2', '1.3.0', { enforcement: 'forced' }, 'forced'],
    ['1.2.2', '1.3.0', { enforcement: 'whatever' }, 'optional'],
    ['1.2.6', '1.3.0', { minVersion: '1.2.5', enforcement: 'recommended' }, 'recommended'],
    ['2.0.0', '1.3.0', { enforcement: 'forced' }, 'uptodate'],
    [null, '1.3.0', { enforcement: 'forced' }, 'forced'],
    [null, '1.3.0', { enforcement: 'recommended' }, 'optional'],
  ] as const)('installed %s against %s %o is %s', (installed, version, extra, tier) => {
    expect(updateTier(installed, { version, enforcement: 'optional', ...extra })).toBe(tier);
  });

  it.each([
    ['1.2.3+build.7', '1.2.3', 0],
    ['release-1.10.0', '1.9.9', 1],
    ['1.2', '1.2.0', 0],
    ['1.x.4', '1.0.4', 0],
    [undefined, '0.0.0', 0],
    ['0.1.4', '0.3.0', -1],
  ] as const)('%s compared with %s', (a, b, sign) => {
    expect(Math.sign(compareVersions(a, b))).toBe(sign);
  });
});

describe('categories', () => {
  it('has 19 built-in rows with distinct keys', () => {
    expect(BUILT_IN_CATEGORIES).toHaveLength(19);
    expect(new Set(BUILT_IN_CATEGORIES.map((c) => c.key)).size).toBe(19);
  });

  it.each([
    [{ type: 'ads.budget.low' }, 'ads'],
    [{ type: 'ads.rule.executed', category: 'automation' }, 'automation'],
    [{ type: 'billing.invoice' }, 'billing'],
    [{ type: 'system.maintenance' }, 'system'],
    [{ type: 'report', category: 'no-such' }, 'report'],
    [{ type: 'unknown.thing' }, null],
    [{ type: '' }, null],
  ])('%o takes %s', (notification, key) => {
    expect(categoryOf(notification)?.key ?? null).toBe(key);
  });

  it('lets a later entry replace an earlier one with the same key', () => {
    const table = categoryTable([
      { key: 'ads', fallback: '投放', color: '#000', background: '#fff' },
    ]);
    expect(categoryOf({ type: 'ads.budget.low' }, table)?.fallback).toBe('投放');
  });
});

describe('the bell', () => {
  it.each([
    [1, '1'],
    [99, '99'],
    [100, '99+'],
    [150, '99+'],
  ])('shows %i as %s', (count, text) => {
    expect(badgeText(count)).toBe(text);
  });

  const note = (id: string): Notification => ({
    id,
    title: id,
    body: '',
    type: 'ads.x',
    severity: 'info',
    isRead: false,
    createdAt: '',
  });

  it('merges by id, newest first, and keeps at most the limit', () => {
    let list: Notification[] = [];
    for (const id of ['a', 'b', 'c']) list = mergeFirst(list, note(id), 3);
    list = mergeFirst(list, { ...note('a'), title: 'again' }, 3);
    expect(list.map((n) => n.title)).toEqual(['again', 'c', 'b']);
    list = mergeFirst(list, note('d'), 3);
    expect(list.map((n) => n.id)).toEqual(['d', 'a', 'c']);
  });

  it('forgets the oldest seen ids past the limit', () => {
    const seen = new SeenIds(2);
    expect(seen.remember('a')).toBe(true);
    expect(seen.remember('a')).toBe(false);
    seen.remember('b');
    seen.remember('c');
    expect([seen.has('a'), seen.has('b'), seen.has('c')]).toEqual([false, true, true]);
  });
});

describe('stream messages', () => {
  it.each([
    ['{"kind":"unread","payload":{"count":4}}', { kind: 'unread', count: 4 }],
    ['{"kind":"unread","payload":{}}', { kind: 'unread', count: 0 }],
    ['{"kind":"unread"}', { kind: 'unread', count: 0 }],
    ['{"kind":"notification","payload":{"title":"no id"}}', null],
    ['{"kind":"other"}', null],
    ['keep-alive', null],
    ['[1,2]', null],
  ])('%s', (raw, expected) => {
    expect(parseStreamMessage(raw)).toEqual(expected);
  });

  it('reads a notification with defaults for missing members', () => {
    expect(
      parseStreamMessage('{"kind":"notification","payload":{"id":7,"title":"T","data":[]}}'),
    ).toEqual({
      kind: 'notification',
      notification: {
        id: '7',
        title: 'T',
        body: '',
        type: '',
        severity: '',
        isRead: false,
        createdAt: '',
      },
    });
  });
});
