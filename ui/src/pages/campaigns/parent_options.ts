import type { ChoiceOption } from '../../components/resource_table';
import { CAMPAIGN_TYPE, isArchived, type AdTypeCode } from './ad_types';

/** The parent field of a create form. */
export type ParentField = 'campaignId' | 'adGroupId';

export interface ParentCandidate {
  id: string | number;
  name?: string | null;
  campaignName?: string | null;
  campaignId?: string | number | null;
  status?: string | null;
  state?: string | null;
  adAccountId?: string | number | null;
  campaignType?: string | null;
}

const SHORT_TYPES: Record<string, AdTypeCode> = { sp: 'sp', sb: 'sb', sd: 'sd' };

/** Open (not archived or deleted), in the account, and of the ad type, where those are known. */
function qualifies(record: ParentCandidate, code: AdTypeCode, accountId: string | null): boolean {
  if (isArchived(record.status ?? record.state)) return false;
  if (record.adAccountId !== undefined && record.adAccountId !== null) {
    if (String(record.adAccountId) !== accountId) return false;
  }
  if (record.campaignType) {
    const type = record.campaignType;
    const long = SHORT_TYPES[type.toLowerCase()]
      ? CAMPAIGN_TYPE[SHORT_TYPES[type.toLowerCase()]]
      : type;
    if (long !== CAMPAIGN_TYPE[code]) return false;
  }
  return true;
}

const tail = (id: string) => id.slice(-6);

/**
 * The options of a parent select: qualifying campaigns ("name · last 6 of id"), or qualifying ad
 * groups of qualifying campaigns ("group · campaign · last 6 of id").
 */
export function parentOptions(
  field: ParentField,
  code: AdTypeCode,
  accountId: string | null,
  campaigns: ParentCandidate[],
  groups: ParentCandidate[] = [],
): ChoiceOption[] {
  const open = campaigns.filter((c) => qualifies(c, code, accountId));
  const campaignName = (c: ParentCandidate) => c.campaignName || c.name || String(c.id);
  if (field === 'campaignId') {
    return open.map((c) => ({
      value: String(c.id),
      label: `${campaignName(c)} · ${tail(String(c.id))}`,
    }));
  }
  const byId = new Map(open.map((c) => [String(c.id), c]));
  return groups
    .filter((g) => qualifies(g, code, accountId) && byId.has(String(g.campaignId ?? '')))
    .map((g) => {
      const parent = byId.get(String(g.campaignId));
      return {
        value: String(g.id),
        label: `${g.name || String(g.id)} · ${parent?.campaignName || String(g.campaignId)} · ${tail(String(g.id))}`,
      };
    });
}
