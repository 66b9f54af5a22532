import { patchScopeQuery } from '../set_scope';

const FULL =
  'adAccountId=1&profileId=2&campaignId=3&adGroupId=4&entity=kw&search=shoe&status=paused&page=2&job=j1&tab=all';

describe('changing the scope in the tab query', () => {
  it.each([
    [
      'a new account removes the profile and everything bound to the account',
      FULL,
      { adAccountId: '9' },
      'adAccountId=9&tab=all',
    ],
    ['the same account removes nothing', FULL, { adAccountId: '1' }, FULL],
    [
      'a new profile removes what is bound to it but keeps the account',
      FULL,
      { profileId: '5' },
      'adAccountId=1&profileId=5&tab=all',
    ],
    ['the same profile removes nothing', FULL, { profileId: '2' }, FULL],
    [
      'an empty account clears it like a change',
      'adAccountId=1&profileId=2&page=3',
      { adAccountId: '' },
      '',
    ],
    [
      'dates only touch the dates',
      'adAccountId=1&page=3',
      { from: '2026-01-01', to: '2026-01-07' },
      'adAccountId=1&page=3&from=2026-01-01&to=2026-01-07',
    ],
    [
      'null removes a field',
      'attributionWindow=14d&from=2026-01-01',
      { attributionWindow: null },
      'from=2026-01-01',
    ],
    [
      'an absent account stays absent with an empty patch',
      'page=3',
      { adAccountId: null },
      'page=3',
    ],
    [
      'account and profile together',
      'adAccountId=1&profileId=2&job=x',
      { adAccountId: '3', profileId: '4' },
      'adAccountId=3&profileId=4',
    ],
  ])('%s', (_, query, patch, expected) => {
    expect(patchScopeQuery(query, patch)).toBe(expected);
  });
});
