/** Number of pages, at least one; a page size below one puts every row on a single page. */
export function pageCount(total: number, pageSize: number): number {
  if (!(pageSize >= 1)) return 1;
  return Math.max(1, Math.ceil(total / Math.floor(pageSize)));
}

export function clampPage(page: number, pages: number): number {
  return Math.min(Math.max(1, Math.floor(page)), Math.max(1, pages));
}

/** The rows of one page (1-based); only these get rendered. */
export function pageRows<T>(rows: readonly T[], page: number, pageSize: number): readonly T[] {
  if (!(pageSize >= 1)) return rows;
  const size = Math.floor(pageSize);
  const start = (page - 1) * size;
  return rows.slice(start, start + size);
}
