// The business link page with the pages it embeds; pages never import each other, so they meet
// here, in a chunk of their own.
import AccountsPage from '../pages/accounts/accounts_page';
import { BusinessPage } from '../pages/business/business_page';
import DashboardPage from '../pages/dashboard/dashboard_page';

// The business page uses "view" for its own choice of view.
function BusinessOverview() {
  return <DashboardPage viewKey="dashboardView" />;
}

export default function BusinessRoute() {
  return <BusinessPage overview={BusinessOverview} accounts={AccountsPage} />;
}
