import { SCOPE_QUERY_FIELDS, type ScopePatch } from './scope_types';

// Parameters that name something inside one account's (or profile's) data: they mean nothing
// under another account, so a change of account or profile drops them.
const ACCOUNT_BOUND_PARAMS = [
  'campaignId',
  'adGroupId',
  'entity',
  'search',
  'status',
  'page',
  'job',
];

function nonEmpty(value: unknown): value is string {
  return typeof value === 'string' && value !== '';
}

function changes(params: URLSearchParams, patch: ScopePatch, field: 'adAccountId' | 'profileId') {
  if (!(field in patch)) return false;
  const next = patch[field];
  const current = params.get(field);
  return (nonEmpty(next) ? next : null) !== (nonEmpty(current) ? current : null);
}

/** The tab's new query (without "?") after a scope change. */
export function patchScopeQuery(current: string | URLSearchParams, patch: ScopePatch): string {
  const params = new URLSearchParams(current);
  const accountChanges = changes(params, patch, 'adAccountId');
  if (accountChanges || changes(params, patch, 'profileId')) {
    for (const name of ACCOUNT_BOUND_PARAMS) params.delete(name);
    if (accountChanges) params.delete('profileId');
  }
  for (const field of SCOPE_QUERY_FIELDS) {
    if (!(field in patch)) continue;
    const value = patch[field];
    if (nonEmpty(value)) params.set(field, value);
    else params.delete(field);
  }
  return params.toString();
}
