import { installRequestAuth } from '../api';
import { TokenStore } from './token_store';

/** The window's one token store. */
export const tokenStore = new TokenStore();

// Every platform request made through api/ carries this store's token and organisation.
installRequestAuth({
  tokenProvider: () => tokenStore.accessToken(),
  orgIdProvider: () => tokenStore.orgId(),
});
