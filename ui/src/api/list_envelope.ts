// The ads service answers lists in two shapes, and some families page them. These readers are
// the one place that knows those shapes.

/** A bare list, or an object holding the list in `data`; anything else is no rows. */
export function readList<T>(answer: unknown): T[] {
  if (Array.isArray(answer)) return answer as T[];
  if (answer && typeof answer === 'object') {
    const data = (answer as { data?: unknown }).data;
    if (Array.isArray(data)) return data as T[];
  }
  return [];
}

/** One page of a paged list: its items and the offset of the next page, null at the end. */
export interface Page<T> {
  items: T[];
  next: number | null;
}

/** Reads `{ items, next }`; a bare list or `{ data }` is a single, last page. */
export function readPage<T>(answer: unknown): Page<T> {
  if (answer && typeof answer === 'object' && !Array.isArray(answer)) {
    const { items, next } = answer as { items?: unknown; next?: unknown };
    if (Array.isArray(items)) {
      const offset =
        typeof next === 'number' ? next : typeof next === 'string' ? Number(next) : NaN;
      return { items: items as T[], next: Number.isInteger(offset) && offset >= 0 ? offset : null };
    }
  }
  return { items: readList<T>(answer), next: null };
}

export interface PagedReadOptions {
  /** Items asked for per page (`limit`). */
  limit: number;
  /** The most pages read; a longer list is cut there and reported as truncated. */
  maxPages: number;
}

export interface PagedRead<T> {
  items: T[];
  /** More items exist than were read. */
  truncated: boolean;
}

/**
 * Reads a paged list page by page (`limit`, `offset`) until the service says there is no next
 * page or `maxPages` were read. A `next` that does not move forward ends the read, so a faulty
 * answer cannot loop for ever.
 */
export async function readAllPages<T>(
  fetchPage: (query: { limit: number; offset: number }) => Promise<unknown>,
  { limit, maxPages }: PagedReadOptions,
): Promise<PagedRead<T>> {
  const items: T[] = [];
  let offset = 0;
  for (let read = 0; read < maxPages; read += 1) {
    const page = readPage<T>(await fetchPage({ limit, offset }));
    items.push(...page.items);
    if (page.next === null || page.next <= offset) return { items, truncated: false };
    offset = page.next;
  }
  return { items, truncated: true };
}
