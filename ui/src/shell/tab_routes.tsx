import { lazy, type ComponentType, type LazyExoticComponent } from 'react';

export type PageComponent = ComponentType | LazyExoticComponent<ComponentType>;

export interface TabRoute {
  path: string;
  /** The page; pages not yet plugged in show an empty panel. */
  page: PageComponent | null;
  /** Rebuilt from scratch whenever the tab's advertising scope changes. */
  remountOnScope: boolean;
}

const route = (
  path: string,
  remountOnScope = false,
  page: PageComponent | null = null,
): TabRoute => ({
  path,
  page,
  remountOnScope,
});

// Pages load on first use, so the sign-in screen and the shell do not wait for them.
const AccountsPage = lazy(() => import('../pages/accounts/accounts_page'));
const OperationLogPage = lazy(() => import('../pages/operation_log/operation_log_page'));
const CampaignDetailPage = lazy(() => import('../pages/campaigns/detail/campaign_detail_page'));
const CreationWizardPage = lazy(() => import('../pages/creation_wizard/creation_wizard_page'));
const SearchTermsPage = lazy(() => import('../pages/search_terms/search_terms_page'));
const SbCreativesPage = lazy(() => import('../pages/sb_creatives/sb_creatives_page'));
const DashboardPage = lazy(() => import('../pages/dashboard/dashboard_page'));
const PlacementsPage = lazy(() => import('../pages/placements/placements_page'));
const ReportsPage = lazy(() => import('../pages/reports/reports_page'));
const AutomationRulesPage = lazy(() => import('../pages/automation_rules/automation_rules_page'));
const PortfoliosPage = lazy(() => import('../pages/portfolios/portfolios_page'));
const AlertsPage = lazy(() => import('../pages/alerts/alerts_page'));
const SnapshotsPage = lazy(() => import('../pages/snapshots/snapshots_page'));
const WarningsPage = lazy(() => import('../pages/warnings/warnings_page'));
const DaypartingPage = lazy(() => import('../pages/dayparting/dayparting_page'));
const CreativesPage = lazy(() => import('../pages/creatives/creatives_page'));
const StoresPage = lazy(() => import('../pages/stores/stores_page'));
const BusinessRoute = lazy(() => import('./business_route'));
const workbench = () => import('../pages/campaigns/workbench_page');
const SpWorkbenchPage = lazy(() => workbench().then((page) => ({ default: page.SpWorkbenchPage })));
const SbWorkbenchPage = lazy(() => workbench().then((page) => ({ default: page.SbWorkbenchPage })));
const SdWorkbenchPage = lazy(() => workbench().then((page) => ({ default: page.SdWorkbenchPage })));

/** Every page a tab can show; "/" redirects to the dashboard and anything else is an empty panel. */
export const TAB_ROUTES: TabRoute[] = [
  route('/business', false, BusinessRoute),
  route('/dashboard', false, DashboardPage),
  route('/ad-accounts', false, AccountsPage),
  route('/campaigns/new', false, CreationWizardPage),
  route('/sp', true, SpWorkbenchPage),
  route('/sb', true, SbWorkbenchPage),
  route('/sd', true, SdWorkbenchPage),
  route('/sp/campaigns/:id', true, CampaignDetailPage),
  route('/sb/campaigns/:id', true, CampaignDetailPage),
  route('/sd/campaigns/:id', true, CampaignDetailPage),
  route('/portfolios', false, PortfoliosPage),
  route('/creatives', false, CreativesPage),
  route('/stores', false, StoresPage),
  route('/sb-creatives', false, SbCreativesPage),
  route('/placements', true, PlacementsPage),
  route('/operation-log', false, OperationLogPage),
  route('/search-terms', true, SearchTermsPage),
  route('/bid-rules', true, AutomationRulesPage),
  route('/automation', true, AutomationRulesPage),
  route('/schedule', true, DaypartingPage),
  route('/alerts', true, AlertsPage),
  route('/warnings', false, WarningsPage),
  route('/snapshots', true, SnapshotsPage),
  route('/reports/sp', true, ReportsPage),
  route('/reports/sb', true, ReportsPage),
  route('/reports/sd', true, ReportsPage),
];
