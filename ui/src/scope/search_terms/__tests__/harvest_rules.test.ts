import { describe, expect, it } from 'vitest';
import {
  destinationCampaigns,
  harvestDefaults,
  harvestRequest,
  harvestTerms,
  isHarvestReady,
  visibleRows,
  type HarvestChoice,
} from '../harvest_rules';
import type { SearchCampaign, SearchTermRow } from '../search_terms_client';

const row = (searchTerm: string, campaignId: string, adGroupId: string, extra = {}) =>
  ({
    searchTerm,
    campaignId,
    adGroupId,
    clicks: 1,
    spend: 1,
    orders: 0,
    ...extra,
  }) as SearchTermRow;

const CAMPAIGNS: SearchCampaign[] = [
  { id: 'cmp-1', campaignType: 'sponsoredProducts', targetingType: 'manual' },
  { id: 'cmp-2', campaignType: 'sponsoredProducts', targetingType: 'auto' },
  { id: 'cmp-3', campaignType: 'sponsoredDisplay', targetingType: 'contextual' },
  { id: 'cmp-4', campaignType: 'sponsoredBrands', targetingType: 'manual' },
];

const choice = (patch: Partial<HarvestChoice> = {}): HarvestChoice => ({
  mode: 'positive',
  campaignId: 'cmp-1',
  level: 'adgroup',
  adGroupId: 'ag-1',
  match: 'exact',
  bid: '0.50',
  ...patch,
});

describe('harvest rules', () => {
  it('sends each term once after trimming, in order of first appearance', () => {
    const rows = [
      row(' socks', 'cmp-1', 'ag-1'),
      row('socks ', 'cmp-1', 'ag-2'),
      row('hat', 'cmp-1', 'ag-1'),
      row('socks', 'cmp-2', 'ag-9'),
    ];
    expect(harvestTerms(rows)).toEqual(['socks', 'hat']);
  });

  it.each([
    [
      'one group',
      [row('a', 'cmp-1', 'ag-1'), row('b', 'cmp-1', 'ag-1')],
      { campaignId: 'cmp-1', adGroupId: 'ag-1' },
    ],
    [
      'two groups',
      [row('a', 'cmp-1', 'ag-1'), row('b', 'cmp-1', 'ag-2')],
      { campaignId: 'cmp-1', adGroupId: null },
    ],
    [
      'two campaigns',
      [row('a', 'cmp-1', 'ag-1'), row('b', 'cmp-4', 'ag-1')],
      { campaignId: null, adGroupId: null },
    ],
  ])('preselects the shared destination (%s)', (_, rows, expected) => {
    expect(harvestDefaults(rows)).toEqual(expected);
  });

  it('offers no Sponsored Display destination, and automatic campaigns for negatives only', () => {
    expect(destinationCampaigns(CAMPAIGNS, 'positive').map((c) => c.id)).toEqual([
      'cmp-1',
      'cmp-4',
    ]);
    expect(destinationCampaigns(CAMPAIGNS, 'negative').map((c) => c.id)).toEqual([
      'cmp-1',
      'cmp-2',
      'cmp-4',
    ]);
  });

  it.each([
    ['a valid positive', choice(), true],
    ['a bid of 0.505', choice({ bid: '0.505' }), false],
    ['a bid of 0', choice({ bid: '0' }), false],
    ['an empty bid', choice({ bid: '' }), false],
    ['an ad group not loaded', choice({ adGroupId: 'ag-7' }), false],
    ['no destination', choice({ campaignId: null }), false],
    ['an automatic destination for a positive', choice({ campaignId: 'cmp-2' }), false],
    [
      'a campaign-level negative without group or bid',
      choice({ mode: 'negative', level: 'campaign', adGroupId: null, bid: '' }),
      true,
    ],
    ['an ad-group negative without group', choice({ mode: 'negative', adGroupId: null }), false],
  ])('judges readiness: %s', (_, given, ready) => {
    const destinations = destinationCampaigns(CAMPAIGNS, given.mode);
    expect(isHarvestReady(given, destinations, ['ag-1'])).toBe(ready);
  });

  it('is not ready at ad-group level while the destination groups failed to load', () => {
    expect(isHarvestReady(choice(), CAMPAIGNS, null)).toBe(false);
  });

  it('builds one request per term with the fields of its mode', () => {
    expect(
      harvestRequest('socks', choice({ match: 'phrase', bid: '1.20' }), 'sponsoredProducts'),
    ).toEqual({
      searchTerm: 'socks',
      campaignId: 'cmp-1',
      adGroupId: 'ag-1',
      asNegative: false,
      matchType: 'phrase',
      bid: 1.2,
      campaignType: 'sponsoredProducts',
    });
    expect(
      harvestRequest(
        'socks',
        choice({ mode: 'negative', level: 'campaign', match: 'phrase' }),
        'sponsoredProducts',
      ),
    ).toEqual({
      searchTerm: 'socks',
      campaignId: 'cmp-1',
      asNegative: true,
      matchType: 'negativePhrase',
      campaignType: 'sponsoredProducts',
    });
    expect(harvestRequest('socks', choice({ mode: 'negative' }), null).matchType).toBe(
      'negativeExact',
    );
  });

  it('shows rows by tab, filter and the ad type of the loaded campaigns', () => {
    const rows = [
      row('Wool Socks', 'cmp-1', 'ag-1', { spend: 3.2, orders: 0 }),
      row('free socks', 'cmp-1', 'ag-1', { spend: 0, orders: 0 }),
      row('socks sale', 'cmp-1', 'ag-1', { spend: 5, orders: 2 }),
      row('brand socks', 'cmp-9', 'ag-1', { spend: 5, orders: 0 }),
    ];
    const terms = (found: SearchTermRow[]) => found.map((r) => r.searchTerm);
    expect(terms(visibleRows(rows, 'waste', '', null))).toEqual(['Wool Socks', 'brand socks']);
    expect(terms(visibleRows(rows, 'converted', '', null))).toEqual(['socks sale']);
    expect(terms(visibleRows(rows, 'all', 'WOOL', null))).toEqual(['Wool Socks']);
    expect(terms(visibleRows(rows, 'all', '', new Set(['cmp-1'])))).toHaveLength(3);
  });
});
