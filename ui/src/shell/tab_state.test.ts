import {
  MAX_OPEN_TABS,
  normaliseTabPath,
  workspaceReducer,
  type TabRecord,
  type WorkspaceState,
} from './tab_state';

function tab(id: string, path: string, lastActiveAt: number): TabRecord {
  return { id, path, title: path, lastActiveAt };
}

function workspace(tabs: TabRecord[], activeId: string | null): WorkspaceState {
  return { tabs, activeId };
}

describe('normaliseTabPath', () => {
  it.each([
    ['/sp/', '/sp'],
    ['/sp///', '/sp'],
    ['/', '/'],
    ['', '/'],
    ['/sp/?adAccountId=1', '/sp?adAccountId=1'],
    ['/sp?x=/', '/sp?x=/'],
  ])('%s compares as %s', (path, expected) => {
    expect(normaliseTabPath(path)).toBe(expected);
  });
});

describe('workspaceReducer', () => {
  const three = workspace([tab('a', '/sp', 1), tab('b', '/sb', 2), tab('c', '/sd', 3)], 'b');

  it.each([
    {
      name: 'closing the active middle tab activates its right-hand neighbour',
      close: 'b',
      from: three,
      active: 'c',
      left: ['a', 'c'],
    },
    {
      name: 'closing the active last tab activates the new last tab',
      close: 'c',
      from: { ...three, activeId: 'c' },
      active: 'b',
      left: ['a', 'b'],
    },
    {
      name: 'closing an inactive tab keeps the active one',
      close: 'a',
      from: three,
      active: 'b',
      left: ['b', 'c'],
    },
    {
      name: 'closing the only tab leaves nothing active',
      close: 'a',
      from: workspace([tab('a', '/sp', 1)], 'a'),
      active: null,
      left: [],
    },
    {
      name: 'closing an unknown id changes nothing',
      close: 'zz',
      from: three,
      active: 'b',
      left: ['a', 'b', 'c'],
    },
  ])('$name', ({ close, from, active, left }) => {
    const next = workspaceReducer(from, { type: 'close', id: close });
    expect(next.activeId).toBe(active);
    expect(next.tabs.map((t) => t.id)).toEqual(left);
  });

  it.each([
    { name: 'a trailing slash finds the open tab', path: '/sp/', expectNew: false },
    { name: 'another query is another tab', path: '/sb?adAccountId=1', expectNew: true },
    { name: 'a new path adds a tab', path: '/portfolios', expectNew: true },
  ])('open: $name', ({ path, expectNew }) => {
    const from = workspace([tab('a', '/sp', 1), tab('b', '/sb?adAccountId=2', 2)], 'b');
    const next = workspaceReducer(from, { type: 'open', id: 'n', path, title: 'T', now: 50 });
    if (expectNew) {
      expect(next.tabs).toHaveLength(3);
      expect(next.tabs[2]).toEqual({ id: 'n', path, title: 'T', lastActiveAt: 50 });
      expect(next.activeId).toBe('n');
    } else {
      expect(next.tabs).toHaveLength(2);
      expect(next.activeId).toBe('a');
      expect(next.tabs[0]).toEqual({ id: 'a', path: '/sp', title: '/sp', lastActiveAt: 50 });
    }
  });

  it('a missing title becomes the path', () => {
    const next = workspaceReducer(workspace([], null), {
      type: 'open',
      id: 'n',
      path: '/alerts',
      now: 1,
    });
    expect(next.tabs[0].title).toBe('/alerts');
  });

  it('the thirteenth tab evicts the least recently active tab but never the previously active one', () => {
    // The previously active tab is also the oldest, so the next oldest has to go.
    const tabs = Array.from({ length: MAX_OPEN_TABS }, (_, i) =>
      tab(`t${i}`, `/p${i}`, i === 5 ? 0 : 10 + i),
    );
    const from = workspace(tabs, 't5');
    const next = workspaceReducer(from, { type: 'open', id: 'new', path: '/new', now: 100 });
    expect(next.tabs).toHaveLength(MAX_OPEN_TABS);
    expect(next.tabs.map((t) => t.id)).not.toContain('t0');
    expect(next.tabs.map((t) => t.id)).toContain('t5');
    expect(next.activeId).toBe('new');
  });

  it('eviction on equal stamps removes the earliest in the list', () => {
    const tabs = Array.from({ length: MAX_OPEN_TABS }, (_, i) => tab(`t${i}`, `/p${i}`, 7));
    const next = workspaceReducer(workspace(tabs, 't0'), {
      type: 'open',
      id: 'new',
      path: '/new',
      now: 7,
    });
    expect(next.tabs.map((t) => t.id)).toEqual(
      [...tabs.slice(0, 1), ...tabs.slice(2)].map((t) => t.id).concat('new'),
    );
  });

  it('activate stamps the tab; update-path replaces path, title and stamp but not the active tab', () => {
    const activated = workspaceReducer(three, { type: 'activate', id: 'a', now: 9 });
    expect(activated.activeId).toBe('a');
    expect(activated.tabs[0].lastActiveAt).toBe(9);

    const updated = workspaceReducer(three, {
      type: 'update-path',
      id: 'c',
      path: '/dashboard',
      title: 'Dashboard',
      now: 11,
    });
    expect(updated.activeId).toBe('b');
    expect(updated.tabs[2]).toEqual({
      id: 'c',
      path: '/dashboard',
      title: 'Dashboard',
      lastActiveAt: 11,
    });

    expect(workspaceReducer(three, { type: 'update-path', id: 'zz', path: '/x', now: 1 })).toBe(
      three,
    );
    expect(workspaceReducer(three, { type: 'activate', id: 'zz', now: 1 })).toBe(three);
  });
});
