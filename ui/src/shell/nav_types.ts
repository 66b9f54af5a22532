import type { ComponentType } from 'react';

export type NavIcon = ComponentType<{ size?: number | string; stroke?: number | string }>;

export interface NavItem {
  kind?: 'item';
  /** Route path, optionally followed by "?" and one key=value pair. */
  path: string;
  labelKey: string;
  icon?: NavIcon;
  requiredScopes?: string[];
  count?: number;
  /** A page opened from another page: never listed in the panel, yet it names its tab and crumbs. */
  hidden?: boolean;
}

export interface NavDivider {
  kind: 'divider';
  label?: string;
}

export type NavEntry = NavItem | NavDivider;

export interface NavGroup {
  id: string;
  labelKey: string;
  icon: NavIcon;
  children: NavEntry[];
  requiredScopes?: string[];
  hidePanel?: boolean;
  railPlacement?: 'bottom';
  badge?: number;
}

export type Translate = (key: string) => string;

export function isNavItem(entry: NavEntry): entry is NavItem {
  return entry.kind !== 'divider';
}

export function groupItems(group: NavGroup): NavItem[] {
  return group.children.filter(isNavItem);
}

/** The entries the panel lists: everything but hidden pages. */
export function listedEntries(group: NavGroup): NavEntry[] {
  return group.children.filter((entry) => !isNavItem(entry) || !entry.hidden);
}
