/** Namespaces fetched before the first screen renders, in load order. */
export const START_NAMESPACES = [
  'ui',
  'common',
  'nav',
  'auth',
  'campaign',
  'targeting',
  'automation',
  'reports',
  'dashboard',
  'errors',
  'accounts',
  'searchterm',
  'bidrule',
  'alert',
  'audit',
  'creative',
  'dayparting',
  'placement',
  'portfolio',
  'snapshot',
  'warning',
  'store',
  'scope',
  'authz',
  'creation',
  'campaignDetail',
  'insight',
] as const;

/** Shipped, but fetched only when a screen first asks for it. */
export const ON_DEMAND_NAMESPACES = ['workbench'] as const;

export const ALL_NAMESPACES = [...START_NAMESPACES, ...ON_DEMAND_NAMESPACES] as const;

export type Namespace = (typeof ALL_NAMESPACES)[number];

export const DEFAULT_NAMESPACE: Namespace = 'common';

export const LANGUAGES = ['zh-CN', 'en-US'] as const;
export type Language = (typeof LANGUAGES)[number];
export const FALLBACK_LANGUAGE: Language = 'zh-CN';

export const LOCALE_PATH = '/locales/{{lng}}/{{ns}}.json';
