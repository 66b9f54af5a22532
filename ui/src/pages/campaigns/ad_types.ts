/** The three ad types of the workbenches, by the short code used in routes and list keys. */
export type AdTypeCode = 'sp' | 'sb' | 'sd';

export type CampaignType = 'sponsoredProducts' | 'sponsoredBrands' | 'sponsoredDisplay';

export const AD_TYPE_CODES: readonly AdTypeCode[] = ['sp', 'sb', 'sd'];

export const CAMPAIGN_TYPE: Record<AdTypeCode, CampaignType> = {
  sp: 'sponsoredProducts',
  sb: 'sponsoredBrands',
  sd: 'sponsoredDisplay',
};

/** The workbench route of an ad type: "/sp". */
export const routeOf = (code: AdTypeCode): string => `/${code}`;

/** Object states as the service writes them. */
export type ObjectState = 'enabled' | 'paused' | 'archived' | 'running' | (string & {});

/** Archived (or deleted) objects cannot be changed any more; the comparison ignores case. */
export function isArchived(value: string | null | undefined): boolean {
  const state = (value ?? '').toLowerCase();
  return state === 'archived' || state === 'deleted';
}
