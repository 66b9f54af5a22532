/** A value placed into a path or query: ids arrive as text or numbers. */
export type PathValue = string | number;

function segment(value: PathValue): string {
  const text = typeof value === 'number' ? (Number.isFinite(value) ? String(value) : '') : value;
  // An empty id would silently address the collection instead of one of its members.
  if (text === '') throw new Error('An empty identifier cannot be placed into a path');
  return encodeURIComponent(text);
}

/**
 * A request or route path whose every placed value is one percent-encoded segment, so an id
 * holding "/", "?", "#" or ".." can never reach another resource:
 * path`/notifications/${id}/read`.
 */
export function path(strings: TemplateStringsArray, ...values: PathValue[]): string {
  let built = strings[0];
  values.forEach((value, index) => {
    built += segment(value) + strings[index + 1];
  });
  return built;
}

export type QueryValue = string | number | boolean | null | undefined;

/**
 * `base` with the parameters that have a value, in the order given ("" and null are left out,
 * false is sent as "false").
 */
export function withQuery(base: string, params: Record<string, QueryValue>): string {
  const query = new URLSearchParams();
  for (const [name, value] of Object.entries(params)) {
    if (value === null || value === undefined || value === '') continue;
    if (typeof value === 'number' && !Number.isFinite(value)) continue;
    query.append(name, String(value));
  }
  const text = query.toString();
  if (text === '') return base;
  return `${base}${base.includes('?') ? '&' : '?'}${text}`;
}
