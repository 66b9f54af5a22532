import { SCOPE_QUERY_FIELDS } from './scope_types';

/** The pages that work on a scope; only navigations to these carry it. */
export const SCOPED_PATH =
  /^\/(?:$|dashboard(?:\?|$)|sp(?:\/|\?|$)|sb(?:\/|\?|$)|sd(?:\/|\?|$)|reports\/|campaigns\/|ad-accounts(?:\?|$)|portfolios(?:\?|$)|search-terms(?:\?|$)|placements(?:\?|$)|automation(?:\?|$)|bid-rules(?:\?|$)|schedule(?:\?|$)|alerts(?:\?|$)|warnings(?:\?|$)|creatives(?:\?|$)|sb-creatives(?:\?|$)|stores(?:\?|$)|operation-log(?:\?|$)|snapshots(?:\?|$))/;

// Overview pages span all accounts: they take the dates but never an account or profile.
const ACCOUNTLESS_PATHS = new Set(['/', '/dashboard']);

function nonEmpty(value: string | null): value is string {
  return value !== null && value !== '';
}

/**
 * The path the shell opens for `target`, with the scope of the active tab (its query, with or
 * without "?") carried over: account, profile, dates and attribution that the target does not
 * set itself. A target that names another account takes no profile from the source.
 */
export function resolveNavigation(target: string, sourceQuery: string): string {
  if (!SCOPED_PATH.test(target)) return target;
  const cut = target.indexOf('?');
  const pathname = cut < 0 ? target : target.slice(0, cut);
  const ownQuery = cut < 0 ? '' : target.slice(cut + 1);
  const own = new URLSearchParams(ownQuery);
  const source = new URLSearchParams(sourceQuery);

  const sourceAccount = source.get('adAccountId');
  const account = [own.get('adAccountId'), source.get('overviewAccountId'), sourceAccount].find(
    nonEmpty,
  );
  const carried = new URLSearchParams();
  for (const field of SCOPE_QUERY_FIELDS) {
    const accountBound = field === 'adAccountId' || field === 'profileId';
    if (accountBound && ACCOUNTLESS_PATHS.has(pathname)) continue;
    if (field === 'profileId' && (account ?? null) !== sourceAccount) continue;
    const value = field === 'adAccountId' ? (account ?? null) : source.get(field);
    if (nonEmpty(value) && !own.has(field)) carried.set(field, value);
  }
  // The target's own query stays as written; the carried parameters follow it.
  const query = [ownQuery, carried.toString()].filter((part) => part !== '').join('&');
  return query === '' ? pathname : `${pathname}?${query}`;
}
