import type { AdTypeCode } from './ad_types';

export type ViewKey =
  'campaigns' | 'adgroups' | 'products' | 'targeting' | 'creatives' | 'negative' | 'search-terms';

/** A second row of tabs inside a view; its choice is not kept in the address. */
export interface InnerTab {
  key: string;
  /** Key in the `campaign` namespace. */
  labelKey: string;
}

export interface WorkbenchView {
  key: ViewKey;
  /** Key in the `campaign` namespace. */
  labelKey: string;
  inner?: InnerTab[];
}

const KEYWORD_TARGETING: InnerTab[] = [
  { key: 'keywords', labelKey: 'tabs.keywords' },
  { key: 'products', labelKey: 'tabs.targets' },
];

const NEGATIVE_TARGETING: InnerTab[] = [
  { key: 'keywords', labelKey: 'tabs.negativeKeywords' },
  { key: 'products', labelKey: 'tabs.negativeTargets' },
  { key: 'campaign-keywords', labelKey: 'tabs.campaignNegativeKeywords' },
  { key: 'campaign-products', labelKey: 'tabs.campaignNegativeTargets' },
];

const CAMPAIGNS: WorkbenchView = { key: 'campaigns', labelKey: 'tabs.campaigns' };
const AD_GROUPS: WorkbenchView = { key: 'adgroups', labelKey: 'tabs.adGroups' };
const PRODUCT_ADS: WorkbenchView = { key: 'products', labelKey: 'tabs.productAds' };
const SEARCH_TERMS: WorkbenchView = { key: 'search-terms', labelKey: 'tabs.searchTerms' };

/** The views of each workbench, in tab order; the first is the one an address without `view` opens. */
export const WORKBENCH_VIEWS: Record<AdTypeCode, readonly WorkbenchView[]> = {
  sp: [
    CAMPAIGNS,
    AD_GROUPS,
    PRODUCT_ADS,
    { key: 'targeting', labelKey: 'tabs.targeting', inner: KEYWORD_TARGETING },
    { key: 'negative', labelKey: 'tabs.negative', inner: NEGATIVE_TARGETING },
    SEARCH_TERMS,
  ],
  sb: [
    CAMPAIGNS,
    AD_GROUPS,
    { key: 'targeting', labelKey: 'tabs.targeting', inner: KEYWORD_TARGETING },
    {
      key: 'creatives',
      labelKey: 'tabs.creatives',
      inner: [
        { key: 'ads', labelKey: 'tabs.productAds' },
        { key: 'creatives', labelKey: 'tabs.creatives' },
      ],
    },
    { key: 'negative', labelKey: 'tabs.negative', inner: NEGATIVE_TARGETING },
    SEARCH_TERMS,
  ],
  sd: [
    CAMPAIGNS,
    AD_GROUPS,
    PRODUCT_ADS,
    {
      key: 'targeting',
      labelKey: 'tabs.productAudience',
      inner: [
        { key: 'targets', labelKey: 'tabs.targets' },
        { key: 'negative', labelKey: 'tabs.negativeTargets' },
      ],
    },
  ],
};

/**
 * The views a workbench shows: those of its ad type whose content `isAvailable` says exists.
 * Campaigns is always there.
 */
export function shownViews(
  code: AdTypeCode,
  isAvailable: (view: ViewKey, inner?: string) => boolean,
): WorkbenchView[] {
  const shown: WorkbenchView[] = [];
  for (const view of WORKBENCH_VIEWS[code]) {
    if (view.key === 'campaigns') {
      shown.push(view);
      continue;
    }
    if (!view.inner) {
      if (isAvailable(view.key)) shown.push(view);
      continue;
    }
    const inner = view.inner.filter((tab) => isAvailable(view.key, tab.key));
    if (inner.length > 0) shown.push({ ...view, inner });
  }
  return shown;
}

/** The view an address selects: its `view` when that is one of `views`, otherwise the first. */
export function selectedView(views: readonly WorkbenchView[], param: string | null): WorkbenchView {
  return views.find((view) => view.key === param) ?? views[0];
}
