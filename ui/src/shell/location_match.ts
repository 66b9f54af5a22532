import { groupItems, type NavGroup, type NavItem, type Translate } from './nav_types';

export interface ShellLocation {
  path: string;
  query: URLSearchParams;
}

export interface NavMatch {
  group: NavGroup;
  item: NavItem;
}

export interface Breadcrumb {
  label: string;
  /** Where the crumb leads; absent for a crumb with no target. */
  to?: string;
}

export const HOME_CRUMB = '首页';

export function parseLocation(pathWithQuery: string): ShellLocation {
  const cut = pathWithQuery.indexOf('?');
  if (cut < 0) return { path: pathWithQuery, query: new URLSearchParams() };
  return {
    path: pathWithQuery.slice(0, cut),
    query: new URLSearchParams(pathWithQuery.slice(cut + 1)),
  };
}

function splitItemPath(path: string): { base: string; pair: [string, string] | null } {
  const cut = path.indexOf('?');
  if (cut < 0) return { base: path, pair: null };
  const [key, value = ''] = path.slice(cut + 1).split('=');
  return { base: path.slice(0, cut), pair: [key, value] };
}

export function matchesExactly(itemPath: string, location: ShellLocation): boolean {
  const { base, pair } = splitItemPath(itemPath);
  if (base !== location.path) return false;
  if (pair) return location.query.get(pair[0]) === pair[1];
  const tab = location.query.get('tab');
  return tab === null || tab === 'all';
}

export function matchesPrefix(itemPath: string, location: ShellLocation): boolean {
  const { base } = splitItemPath(itemPath);
  if (base === '/') return false;
  return location.path === base || location.path.startsWith(`${base}/`);
}

function findFirst(groups: NavGroup[], test: (item: NavItem) => boolean): NavMatch | null {
  for (const group of groups) {
    for (const item of groupItems(group)) {
      if (test(item)) return { group, item };
    }
  }
  return null;
}

export function findExactMatch(groups: NavGroup[], location: ShellLocation): NavMatch | null {
  return findFirst(groups, (item) => matchesExactly(item.path, location));
}

/** Exact matches win over prefix matches, whatever their order. */
export function findMatch(groups: NavGroup[], location: ShellLocation): NavMatch | null {
  return (
    findExactMatch(groups, location) ??
    findFirst(groups, (item) => matchesPrefix(item.path, location))
  );
}

export function activeGroupId(groups: NavGroup[], location: ShellLocation): string | null {
  return findMatch(groups, location)?.group.id ?? null;
}

function segments(path: string): string[] {
  return path.split('/').filter((part) => part !== '');
}

/** The tab title of a path with its query. */
export function titleOfPath(groups: NavGroup[], pathWithQuery: string, t: Translate): string {
  const location = parseLocation(pathWithQuery);
  const exact = findExactMatch(groups, location);
  if (exact) return t(exact.item.labelKey);
  const prefix = findFirst(groups, (item) => matchesPrefix(item.path, location));
  if (prefix) {
    const rest = segments(location.path.slice(splitItemPath(prefix.item.path).base.length));
    const label = t(prefix.item.labelKey);
    return rest.length > 0 ? `${label} · ${rest[rest.length - 1]}` : label;
  }
  const own = segments(location.path);
  return own.length > 0 ? own[own.length - 1] : pathWithQuery;
}

function firstItemPath(group: NavGroup): string | undefined {
  return groupItems(group).find((item) => !item.hidden)?.path;
}

export function breadcrumbsOf(
  groups: NavGroup[],
  location: ShellLocation,
  t: Translate,
): Breadcrumb[] {
  const exact = findExactMatch(groups, location);
  if (exact) {
    const items = groupItems(exact.group);
    const item: Breadcrumb = { label: t(exact.item.labelKey), to: exact.item.path };
    if (items.length === 1 && items[0].path === '/') return [item];
    return [{ label: t(exact.group.labelKey), to: firstItemPath(exact.group) }, item];
  }
  const deeper = findFirst(groups, (item) => {
    const { base } = splitItemPath(item.path);
    return (
      base !== '/' && location.path.startsWith(`${base}/`) && location.path.length > base.length + 1
    );
  });
  if (deeper) {
    const base = splitItemPath(deeper.item.path).base;
    const first = segments(location.path.slice(base.length))[0];
    const label = t(deeper.item.labelKey);
    return [
      { label: t(deeper.group.labelKey), to: firstItemPath(deeper.group) },
      { label: first ? `${label} · ${first}` : label, to: deeper.item.path },
    ];
  }
  if (groups.length > 0) return [{ label: t(groups[0].labelKey), to: firstItemPath(groups[0]) }];
  return [{ label: HOME_CRUMB }];
}
