import { MemoryRouter, Route, Routes } from 'react-router';
import { API_BASE } from '../api';
import { tokenStore, useAuth } from '../auth';
import { BusinessLinkKeeper } from './business_link_tabs';
import { completeSsoSignIn, handOff, LaunchLinkListener, SsoResultPage } from '../signin';

function SsoResultRoute() {
  const { sync } = useAuth();
  return (
    <SsoResultPage
      apiBase={API_BASE}
      complete={(answer) => completeSsoSignIn(tokenStore, answer, sync)}
    />
  );
}

/**
 * One history for the whole window, apart from the tabs: it only ever shows the single sign-on
 * result page, and it holds the listener that takes launch links from the host. Loaded apart
 * from the first screen, which paints without it; the host keeps every launch link queued
 * until the listener takes it.
 */
export default function OuterRoutes() {
  const { sync } = useAuth();
  return (
    <MemoryRouter initialEntries={['/']}>
      <BusinessLinkKeeper />
      <LaunchLinkListener
        handoff={(ticket, confirmSwitch) => handOff(tokenStore, ticket, confirmSwitch)}
        afterHandoff={sync}
      />
      <Routes>
        <Route path="/sso/result" element={<SsoResultRoute />} />
        <Route path="*" element={null} />
      </Routes>
    </MemoryRouter>
  );
}
