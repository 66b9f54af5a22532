import { resolveNavigation } from '../resolve_navigation';

const SP_SOURCE = 'adAccountId=1&profileId=2&from=2026-01-01&to=2026-01-07&attributionWindow=14d';

describe('carrying the scope on navigation', () => {
  it.each([
    [
      'dashboard keeps only dates and attribution',
      '/dashboard',
      'adAccountId=1&profileId=2&from=2026-01-01&to=2026-01-07',
      '/dashboard?from=2026-01-01&to=2026-01-07',
    ],
    [
      'campaign list to search terms keeps everything',
      '/search-terms',
      SP_SOURCE,
      `/search-terms?${SP_SOURCE}`,
    ],
    [
      'home takes the dates as the dashboard does',
      '/',
      SP_SOURCE,
      '/?from=2026-01-01&to=2026-01-07&attributionWindow=14d',
    ],
    [
      'a target naming another account gets no profile',
      '/sb?adAccountId=5',
      SP_SOURCE,
      '/sb?adAccountId=5&from=2026-01-01&to=2026-01-07&attributionWindow=14d',
    ],
    [
      'a target naming the same account keeps the profile',
      '/sb?adAccountId=1',
      SP_SOURCE,
      '/sb?adAccountId=1&profileId=2&from=2026-01-01&to=2026-01-07&attributionWindow=14d',
    ],
    [
      'the target own parameters win',
      '/reports/sp?from=2025-12-01',
      SP_SOURCE,
      '/reports/sp?from=2025-12-01&adAccountId=1&profileId=2&to=2026-01-07&attributionWindow=14d',
    ],
    [
      'the overview account is carried without a profile',
      '/sp',
      'overviewAccountId=8&adAccountId=1&profileId=2',
      '/sp?adAccountId=8',
    ],
    [
      'unscoped targets pass unchanged',
      '/business?view=accounts',
      SP_SOURCE,
      '/business?view=accounts',
    ],
    ['a path that only starts like a scoped one passes', '/spx', SP_SOURCE, '/spx'],
    ['campaign detail is scoped', '/sp/campaigns/7', SP_SOURCE, `/sp/campaigns/7?${SP_SOURCE}`],
    ['nothing to carry leaves the target bare', '/ad-accounts', '', '/ad-accounts'],
    [
      'a source query with its "?" reads the same',
      '/placements',
      '?adAccountId=1',
      '/placements?adAccountId=1',
    ],
    [
      'empty source values are not carried',
      '/sp',
      'adAccountId=&from=2026-01-01',
      '/sp?from=2026-01-01',
    ],
  ])('%s', (_, target, source, expected) => {
    expect(resolveNavigation(target, source)).toBe(expected);
  });
});
