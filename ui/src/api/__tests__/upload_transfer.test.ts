import { delay, http, HttpResponse } from 'msw';
import { server } from '../../testing/msw_server';
import { putFile } from '../upload_transfer';

const ADDRESS = 'https://127.0.0.1:9443/upload/token-1';

describe('the file transfer to a pre-signed address', () => {
  it.each([
    ['a 2xx answer as done', 201, { kind: 'done' }],
    ['a 403 answer with its status', 403, { kind: 'status', status: 403 }],
  ])('reads %s', async (_case, status, expected) => {
    const seen: Headers[] = [];
    server.use(
      http.put(ADDRESS, ({ request }) => {
        seen.push(request.headers);
        return new HttpResponse(null, { status });
      }),
    );
    const file = new File(['png bytes'], 'logo.png', { type: 'image/png' });
    expect(await putFile(ADDRESS, file, () => {}).result).toEqual(expected);
    expect(seen[0].get('content-type')).toBe('image/png');
    // The address authorises itself; our token must not travel to another origin.
    expect(seen[0].has('authorization')).toBe(false);
  });

  it('reads an abort as cancelled', async () => {
    server.use(
      http.put(ADDRESS, async () => {
        await delay('infinite');
        return new HttpResponse(null, { status: 200 });
      }),
    );
    const transfer = putFile(ADDRESS, new File(['x'], 'a.mp4', { type: 'video/mp4' }), () => {});
    transfer.abort();
    expect(await transfer.result).toEqual({ kind: 'aborted' });
  });
});
