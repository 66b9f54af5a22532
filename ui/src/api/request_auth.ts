import { createRequest, type RequestFunction, type ValueProvider } from './request';

interface AuthProviders {
  tokenProvider: ValueProvider;
  orgIdProvider: ValueProvider;
}

// The token store installs its providers here when it loads; api/ cannot import auth/, and the
// shared resource clients in api/ still need the signed-in request function.
let providers: AuthProviders = { tokenProvider: () => null, orgIdProvider: () => null };

export function installRequestAuth(next: AuthProviders): void {
  providers = next;
}

/** The request function of the ads service, used by every page and shared client. */
export const apiRequest: RequestFunction = createRequest({
  tokenProvider: () => providers.tokenProvider(),
  orgIdProvider: () => providers.orgIdProvider(),
});

/** Same origin and token, no organisation header: the notification stream's configuration. */
export const apiRequestWithoutOrg: RequestFunction = createRequest({
  tokenProvider: () => providers.tokenProvider(),
});
