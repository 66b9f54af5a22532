import { useBusinessLinks } from '../scope/business/business_link_listener';
import { useWorkspace } from './workspace_context';

/** Opens business links as workspace tabs, and the one kept from before sign-in. */
export function BusinessLinkTabs() {
  const { openTab } = useWorkspace();
  useBusinessLinks({ open: openTab });
  return null;
}

/** Keeps business links that arrive while nobody is signed in, for after sign-in. */
export function BusinessLinkKeeper() {
  useBusinessLinks({ open: null });
  return null;
}
