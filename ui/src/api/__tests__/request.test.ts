import { http, HttpResponse } from 'msw';
import { server } from '../../testing/msw_server';
import { ApiError, createRequest, DEV_PLATFORM_ORIGIN } from '..';

const ORIGIN = 'https://platform.test';

interface Seen {
  url: string;
  headers: Headers;
  credentials: RequestCredentials;
}

function capture(respond: () => Response = () => HttpResponse.json({ ok: true })): Seen[] {
  const seen: Seen[] = [];
  server.use(
    http.all(`${ORIGIN}/*`, ({ request }) => {
      seen.push({ url: request.url, headers: request.headers, credentials: request.credentials });
      return respond();
    }),
  );
  return seen;
}

const signedIn = createRequest({
  baseUrl: `${ORIGIN}/`,
  tokenProvider: () => 'tok',
  orgIdProvider: async () => 'org-1',
});

describe('request function', () => {
  it('sends bearer token, organisation and credentials to origin + /api/v1 + path', async () => {
    const seen = capture();
    await expect(signedIn('/ads/accounts?x=1')).resolves.toEqual({ ok: true });
    expect(seen[0].url).toBe(`${ORIGIN}/api/v1/ads/accounts?x=1`);
    expect(seen[0].headers.get('authorization')).toBe('Bearer tok');
    expect(seen[0].headers.get('x-enterprise-id')).toBe('org-1');
    expect(seen[0].credentials).toBe('include');
  });

  it('sends an absolute path as it is, and cannot be talked out of credentials', async () => {
    const seen = capture();
    await signedIn(`${ORIGIN}/elsewhere`, { credentials: 'omit' });
    expect(seen[0].url).toBe(`${ORIGIN}/elsewhere`);
    expect(seen[0].credentials).toBe('include');
  });

  it.each([
    ['a JSON body gets application/json', { body: '{}' }, 'application/json'],
    [
      'a caller Content-Type is kept',
      { body: 'x', headers: { 'Content-Type': 'text/plain' } },
      'text/plain',
    ],
    ['no body, no Content-Type', {}, null],
  ])('%s', async (_name, init: RequestInit, expected) => {
    const seen = capture();
    await signedIn('/x', { method: 'POST', ...init });
    expect(seen[0].headers.get('content-type')).toBe(expected);
  });

  it('leaves the multipart boundary to the network layer', async () => {
    const seen = capture();
    const form = new FormData();
    form.append('file', new Blob(['a']), 'a.png');
    await signedIn('/upload', { method: 'POST', body: form });
    expect(seen[0].headers.get('content-type')).toMatch(/^multipart\/form-data; boundary=/);
  });

  it('replaces a caller Authorization when a token exists', async () => {
    const seen = capture();
    await signedIn('/x', { headers: { Authorization: 'Bearer other' } });
    expect(seen[0].headers.get('authorization')).toBe('Bearer tok');
  });

  it('sends neither Authorization nor X-Enterprise-Id without a token record', async () => {
    const seen = capture();
    const anonymous = createRequest({
      baseUrl: ORIGIN,
      tokenProvider: () => Promise.reject(new Error('no store')),
      orgIdProvider: () => null,
    });
    await anonymous('/x');
    expect(seen[0].headers.has('authorization')).toBe(false);
    expect(seen[0].headers.has('x-enterprise-id')).toBe(false);
  });

  it('talks to the loopback development origin when no base is given', () => {
    const seen: string[] = [];
    server.use(
      http.get(`${DEV_PLATFORM_ORIGIN}/api/v1/ping`, ({ request }) => {
        seen.push(request.url);
        return HttpResponse.json(1);
      }),
    );
    return createRequest({ tokenProvider: () => null })('/ping').then((v) => {
      expect(v).toBe(1);
      expect(seen).toHaveLength(1);
    });
  });

  it('resolves 204 with nothing and rejects an empty 200', async () => {
    capture(() => new HttpResponse(null, { status: 204 }));
    await expect(signedIn('/x', { method: 'DELETE' })).resolves.toBeUndefined();
    server.resetHandlers();
    capture(() => new HttpResponse('', { status: 200 }));
    await expect(signedIn('/x')).rejects.toThrow(SyntaxError);
  });

  it.each([
    {
      name: '404 with a JSON body',
      response: () => HttpResponse.json({ message: 'x' }, { status: 404 }),
      message: 'API 404 /ads/campaigns/9: {"message":"x"}',
      body: { message: 'x' },
    },
    {
      name: '502 with an empty body uses the status text',
      response: () => new HttpResponse('', { status: 502, statusText: 'Bad Gateway' }),
      message: 'API 502 /ads/campaigns/9: Bad Gateway',
      body: undefined,
    },
    {
      name: '500 with a text body has no responseBody',
      response: () => new HttpResponse('boom', { status: 500 }),
      message: 'API 500 /ads/campaigns/9: boom',
      body: undefined,
    },
  ])('throws the API error for $name', async ({ response, message, body }) => {
    capture(response);
    const error: unknown = await signedIn('/ads/campaigns/9').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    const apiError = error as ApiError;
    expect(apiError.message).toBe(message);
    expect(apiError.responseBody).toEqual(body);
    expect('responseBody' in apiError).toBe(body !== undefined);
    expect(apiError.status).toBe(Number(message.split(' ')[1]));
  });

  it('lets a network failure through unchanged, without a status', async () => {
    server.use(http.all(`${ORIGIN}/*`, () => HttpResponse.error()));
    const error: unknown = await signedIn('/x').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(TypeError);
    expect(error).not.toHaveProperty('status');
  });
});
