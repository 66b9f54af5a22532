import { isValidDate } from '../../i18n';

export const BUSINESS_PATH = '/business';
export const BUSINESS_VIEWS = ['overview', 'reports', 'accounts'] as const;
export type BusinessView = (typeof BUSINESS_VIEWS)[number];

/** The source context a business link may carry, in the order the route and the page list it. */
export const BUSINESS_CONTEXT_FIELDS = [
  'shopId',
  'marketplace',
  'marketplaceId',
  'asin',
  'sku',
  'from',
  'to',
  'timezone',
  'dateBasis',
  'currency',
] as const;
export type BusinessContextField = (typeof BUSINESS_CONTEXT_FIELDS)[number];

const LINK_SCHEME = 'tavrin-ads:';
const LINK_HOST = 'business';
const MAX_VALUE_LENGTH = 256;
// U+0000–U+001F and U+007F.
// eslint-disable-next-line no-control-regex
const CONTROL_CHARACTER = /[\u0000-\u001f\u007f]/;
const DATE_FIELDS: ReadonlySet<string> = new Set(['from', 'to']);

export function isBusinessView(value: string | null): value is BusinessView {
  return (BUSINESS_VIEWS as readonly (string | null)[]).includes(value);
}

function acceptableValue(field: string, value: string): boolean {
  if ([...value].length > MAX_VALUE_LENGTH || CONTROL_CHARACTER.test(value)) return false;
  return !DATE_FIELDS.has(field) || isValidDate(value);
}

/**
 * The workspace route of a link a sibling business app opened ("tavrin-ads://business?view=…"),
 * or null when any part of it breaks the rules: the whole link is refused then, never a part.
 * Parameters it does not know are left out of the route.
 */
export function acceptBusinessLink(raw: string): string | null {
  let url: URL;
  try {
    url = new URL(raw);
  } catch {
    return null;
  }
  // An empty "#" leaves no hash in the parsed address, so the text itself is checked.
  if (url.protocol !== LINK_SCHEME || url.host !== LINK_HOST || url.pathname !== '') return null;
  if (url.username !== '' || url.password !== '' || url.port !== '' || raw.includes('#')) {
    return null;
  }
  const query = url.searchParams;
  const view = query.getAll('view');
  if (view.length !== 1 || !isBusinessView(view[0])) return null;

  const route = new URLSearchParams({ view: view[0] });
  for (const field of BUSINESS_CONTEXT_FIELDS) {
    const values = query.getAll(field);
    // Two values for one field leave it unclear which the source meant.
    if (values.length > 1) return null;
    const value = values[0] ?? '';
    if (value === '') continue;
    if (!acceptableValue(field, value)) return null;
    route.set(field, value);
  }
  const from = route.get('from');
  const to = route.get('to');
  if (from !== null && to !== null && from > to) return null;
  return `${BUSINESS_PATH}?${route.toString()}`;
}
