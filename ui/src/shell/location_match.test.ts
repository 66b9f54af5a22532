import { breadcrumbsOf, findMatch, parseLocation, titleOfPath } from './location_match';
import { filterNavGroups, NAV_GROUPS } from './nav_groups';
import { listedEntries } from './nav_types';

const EN: Record<string, string> = {
  'groups.overview': 'Workbench',
  'groups.campaignMgmt': 'Campaign management',
  'items.dashboard': 'Dashboard',
  'items.sp': 'SP Ads',
  'items.newCampaign': 'Create campaign',
};
const t = (key: string) => EN[key] ?? key;

describe('location matching', () => {
  it.each([
    { at: '/sp', item: '/sp' },
    { at: '/sp?tab=all', item: '/sp' },
    { at: '/sp/campaigns/7', item: '/sp' },
    { at: '/sp?tab=archived', item: '/sp' },
    { at: '/reports/sb', item: '/reports/sb' },
    { at: '/nowhere', item: null },
  ])('$at highlights $item', ({ at, item }) => {
    expect(findMatch(NAV_GROUPS, parseLocation(at))?.item.path ?? null).toBe(item);
  });

  it.each([
    ['/sp', 'SP Ads'],
    ['/sp?tab=all', 'SP Ads'],
    ['/sp/campaigns/7', 'SP Ads · 7'],
    ['/dashboard', 'Dashboard'],
    ['/campaigns/new?creationType=SP', 'Create campaign'],
    ['/unknown/thing/', 'thing'],
    ['/', '/'],
  ])('title of %s is %s', (path, title) => {
    expect(titleOfPath(NAV_GROUPS, path, t)).toBe(title);
  });

  it.each([
    { at: '/sp', crumbs: ['Campaign management', 'SP Ads'] },
    { at: '/sp?tab=all', crumbs: ['Campaign management', 'SP Ads'] },
    { at: '/sp/campaigns/7', crumbs: ['Campaign management', 'SP Ads · campaigns'] },
    { at: '/sp?tab=archived', crumbs: ['Workbench'] },
    { at: '/campaigns/new?job=4', crumbs: ['Campaign management', 'Create campaign'] },
  ])('breadcrumbs of $at', ({ at, crumbs }) => {
    expect(breadcrumbsOf(NAV_GROUPS, parseLocation(at), t).map((c) => c.label)).toEqual(crumbs);
  });

  it('links the group crumb to its first item and falls back to 首页 without groups', () => {
    expect(breadcrumbsOf(NAV_GROUPS, parseLocation('/sp/campaigns/7'), t)).toEqual([
      { label: 'Campaign management', to: '/sp' },
      { label: 'SP Ads · campaigns', to: '/sp' },
    ]);
    expect(breadcrumbsOf([], parseLocation('/sp'), t)).toEqual([{ label: '首页' }]);
  });

  it('names pages opened from other pages without listing them in the panel', () => {
    const campaigns = NAV_GROUPS.find((group) => group.id === 'campaignMgmt')!;
    const listed = listedEntries(campaigns).map((entry) => 'path' in entry && entry.path);
    expect(listed).toEqual(['/sp', '/sb', '/sd', '/portfolios']);
    expect(breadcrumbsOf(NAV_GROUPS, parseLocation('/campaigns/new'), t)[0].to).toBe('/sp');
  });

  it('shows only the item of a group whose single item is the root path', () => {
    const home = [
      {
        id: 'home',
        labelKey: 'g',
        icon: NAV_GROUPS[0].icon,
        children: [{ path: '/', labelKey: 'Home' }],
      },
    ];
    expect(breadcrumbsOf(home, parseLocation('/'), t)).toEqual([{ label: 'Home', to: '/' }]);
  });
});

describe('navigation filtering', () => {
  const visible = (scopes: string[]) =>
    filterNavGroups(NAV_GROUPS, (required) => required.some((s) => scopes.includes(s))).map(
      (g) => ({
        id: g.id,
        items: listedEntries(g).map((c) => (c.kind === 'divider' ? '-' : c.path)),
      }),
    );

  it.each([
    {
      scopes: ['ads:report:read'],
      groups: [{ id: 'reports', items: ['/reports/sp', '/reports/sb', '/reports/sd'] }],
    },
    { scopes: [], groups: [] },
  ])('scopes $scopes', ({ scopes, groups }) => {
    expect(visible(scopes)).toEqual(groups);
  });

  it('campaign manage alone still shows Stores & Assets but no portfolios', () => {
    const groups = visible(['ads:campaign:manage']);
    expect(groups.find((g) => g.id === 'creativeBrand')?.items).toEqual(['/stores']);
    expect(groups.find((g) => g.id === 'campaignMgmt')?.items).toEqual(['/sp', '/sb', '/sd']);
    expect(groups.map((g) => g.id)).toEqual([
      'overview',
      'campaignMgmt',
      'optimization',
      'creativeBrand',
      'reports',
      'account',
    ]);
  });
});
