import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../api';

export interface RefreshCall {
  organizationId?: string;
  refreshToken?: string;
}

/** Answers for "/auth/refresh" in the order given; the last one repeats. Records each body. */
export function refreshHandler(
  answers: Array<() => Response | Promise<Response>>,
  apiBase = API_BASE,
): { handler: ReturnType<typeof http.post>; calls: RefreshCall[] } {
  const calls: RefreshCall[] = [];
  const handler = http.post(`${apiBase}/auth/refresh`, async ({ request }) => {
    calls.push((await request.json()) as RefreshCall);
    const answer = answers[Math.min(calls.length - 1, answers.length - 1)];
    return answer();
  });
  return { handler, calls };
}

export const refreshAnswer = {
  ok:
    (fields: {
      access_token: string;
      refresh_token?: string;
      expires_in?: number;
      org_id?: string;
      scopes?: string[];
    }) =>
    () =>
      HttpResponse.json({ expires_in: 3600, ...fields }),
  status: (status: number) => () => HttpResponse.json({ message: 'no' }, { status }),
};

/** "/auth/logout", counting calls; always 204. */
export function logoutHandler(apiBase = API_BASE): {
  handler: ReturnType<typeof http.post>;
  count: () => number;
} {
  let count = 0;
  return {
    handler: http.post(`${apiBase}/auth/logout`, () => {
      count += 1;
      return new HttpResponse(null, { status: 204 });
    }),
    count: () => count,
  };
}

/** "/platform/products/:id/access" with a fixed answer. */
export function appAccessHandler(
  answer: (info: { request: Request }) => Response | Promise<Response>,
  apiBase = API_BASE,
) {
  return http.get(`${apiBase}/platform/products/:id/access`, answer);
}
