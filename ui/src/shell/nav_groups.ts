import {
  IconAdjustments,
  IconChartBar,
  IconLayoutDashboard,
  IconPalette,
  IconRobot,
  IconSpeakerphone,
  IconUserCircle,
} from '@tabler/icons-react';
import type { NavEntry, NavGroup } from './nav_types';

const CAMPAIGN = ['ads:campaign:read', 'ads:campaign:manage'];
const REPORT = ['ads:report:read', 'ads:report:act'];
const CREATIVE = ['ads:creative:read', 'ads:creative:manage'];

export const NAV_GROUPS: NavGroup[] = [
  {
    id: 'overview',
    labelKey: 'groups.overview',
    icon: IconLayoutDashboard,
    children: [
      { path: '/dashboard', labelKey: 'items.dashboard', requiredScopes: CAMPAIGN },
      // Opened by links from the business dashboard.
      { path: '/business', labelKey: 'items.business', requiredScopes: CAMPAIGN, hidden: true },
    ],
  },
  {
    id: 'campaignMgmt',
    labelKey: 'groups.campaignMgmt',
    icon: IconSpeakerphone,
    children: [
      { path: '/sp', labelKey: 'items.sp', requiredScopes: CAMPAIGN },
      { path: '/sb', labelKey: 'items.sb', requiredScopes: CAMPAIGN },
      { path: '/sd', labelKey: 'items.sd', requiredScopes: CAMPAIGN },
      {
        path: '/portfolios',
        labelKey: 'items.portfolios',
        requiredScopes: ['ads:portfolio:read', 'ads:portfolio:manage'],
      },
      // Opened from a workbench's header.
      {
        path: '/campaigns/new',
        labelKey: 'items.newCampaign',
        requiredScopes: CAMPAIGN,
        hidden: true,
      },
    ],
  },
  {
    id: 'optimization',
    labelKey: 'groups.optimization',
    icon: IconAdjustments,
    children: [
      { path: '/search-terms', labelKey: 'items.searchTerms', requiredScopes: CAMPAIGN },
      {
        path: '/placements',
        labelKey: 'items.placements',
        requiredScopes: ['ads:product-target:read', 'ads:product-target:manage'],
      },
    ],
  },
  {
    id: 'automation',
    labelKey: 'groups.automation',
    icon: IconRobot,
    children: [
      {
        path: '/automation',
        labelKey: 'items.automationRules',
        requiredScopes: ['ads:automation:read', 'ads:automation:create', 'ads:automation:act'],
      },
      {
        path: '/bid-rules',
        labelKey: 'items.bidRules',
        requiredScopes: ['ads:bidding-rule:read', 'ads:bidding-rule:manage'],
      },
      {
        path: '/schedule',
        labelKey: 'items.schedule',
        requiredScopes: ['ads:schedule:read', 'ads:schedule:manage'],
      },
      {
        path: '/alerts',
        labelKey: 'items.alerts',
        requiredScopes: ['ads:alert:read', 'ads:alert:manage'],
      },
      {
        path: '/warnings',
        labelKey: 'items.warnings',
        requiredScopes: ['ads:warning:read', 'ads:warning:manage'],
      },
    ],
  },
  {
    id: 'creativeBrand',
    labelKey: 'groups.creativeBrand',
    icon: IconPalette,
    children: [
      { path: '/creatives', labelKey: 'items.creatives', requiredScopes: CREATIVE },
      { path: '/sb-creatives', labelKey: 'items.sbCreatives', requiredScopes: CREATIVE },
      {
        path: '/stores',
        labelKey: 'items.stores',
        requiredScopes: ['ads:store:read', 'ads:campaign:manage'],
      },
    ],
  },
  {
    id: 'reports',
    labelKey: 'groups.reports',
    icon: IconChartBar,
    children: [
      { path: '/reports/sp', labelKey: 'items.reportsSp', requiredScopes: REPORT },
      { path: '/reports/sb', labelKey: 'items.reportsSb', requiredScopes: REPORT },
      { path: '/reports/sd', labelKey: 'items.reportsSd', requiredScopes: REPORT },
      { path: '/operation-log', labelKey: 'items.operationLog', requiredScopes: CAMPAIGN },
      {
        path: '/snapshots',
        labelKey: 'items.snapshots',
        requiredScopes: ['ads:snapshot:read', 'ads:snapshot:create'],
      },
    ],
  },
  {
    id: 'account',
    labelKey: 'groups.account',
    icon: IconUserCircle,
    children: [{ path: '/ad-accounts', labelKey: 'items.adAccounts', requiredScopes: CAMPAIGN }],
  },
];

export type HasAnyScope = (scopes: string[]) => boolean;

function allowed(required: string[] | undefined, hasAnyScope: HasAnyScope): boolean {
  return !required || required.length === 0 || hasAnyScope(required);
}

/** Groups and items the user may see; a group left without items disappears. */
export function filterNavGroups(groups: NavGroup[], hasAnyScope: HasAnyScope): NavGroup[] {
  const kept: NavGroup[] = [];
  for (const group of groups) {
    if (!allowed(group.requiredScopes, hasAnyScope)) continue;
    const children = group.children.filter(
      (entry: NavEntry) => entry.kind === 'divider' || allowed(entry.requiredScopes, hasAnyScope),
    );
    if (children.some((entry) => entry.kind !== 'divider')) kept.push({ ...group, children });
  }
  return kept;
}
