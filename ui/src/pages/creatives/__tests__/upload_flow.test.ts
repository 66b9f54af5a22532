import type { Transfer, TransferResult } from '../../../api';
import type { AssetRegistration } from '../creatives_client';
import {
  runUpload,
  uploadCheck,
  UploadStopped,
  versionStatus,
  type UploadStage,
} from '../upload_flow';

function fileOf(name: string, type: string, size: number): File {
  const file = new File(['x'], name, { type });
  // The content does not matter, only the size the browser reports.
  Object.defineProperty(file, 'size', { value: size });
  return file;
}

const MB = 1024 * 1024;

describe('checks before anything is sent', () => {
  it.each([
    ['no brand', 'a1', '', fileOf('a.png', 'image/png', 10), 'creative:upload.required'],
    ['no file', 'a1', 'B1', null, 'creative:upload.required'],
    ['a 0-byte PNG', 'a1', 'B1', fileOf('a.png', 'image/png', 0), 'creative:upload.invalid'],
    ['a GIF', 'a1', 'B1', fileOf('a.gif', 'image/gif', 10), 'creative:upload.invalid'],
    ['a 101 MB MP4', 'a1', 'B1', fileOf('a.mp4', 'video/mp4', 101 * MB), 'creative:upload.size'],
    ['exactly 100 MB of MOV', 'a1', 'B1', fileOf('a.mov', 'video/quicktime', 100 * MB), null],
    ['a JPEG', 'a1', 'B1', fileOf('a.jpg', 'image/jpeg', 10), null],
  ])('%s', (_case, account, brand, file, expected) => {
    expect(uploadCheck(account, brand, file)).toBe(expected);
  });
});

/** A transfer that settles when the test says so, recording aborts and reporting progress. */
function heldTransfer() {
  let settle: (result: TransferResult) => void = () => {};
  let progress: (fraction: number) => void = () => {};
  const calls: string[] = [];
  const aborted = { count: 0 };
  const transfer = (address: string, _file: File, onProgress: (f: number) => void): Transfer => {
    calls.push(address);
    progress = onProgress;
    return {
      result: new Promise((resolve) => {
        settle = resolve;
      }),
      abort: () => {
        aborted.count += 1;
        settle({ kind: 'aborted' });
      },
    };
  };
  return {
    transfer,
    calls,
    aborted,
    settle: (result: TransferResult) => settle(result),
    progress: (fraction: number) => progress(fraction),
  };
}

function harness(address: string | null = 'https://127.0.0.1:9/upload/t1') {
  const held = heldTransfer();
  const registered: AssetRegistration[] = [];
  const stages: UploadStage[] = [];
  const percents: number[] = [];
  let current = true;
  let running: Transfer | null = null;
  const steps = {
    requestAddress: async () => address,
    transfer: held.transfer,
    register: async (body: AssetRegistration) => {
      registered.push(body);
      return { assetId: 'asset-1', versionId: 'v1' };
    },
  };
  const watch = {
    stillCurrent: () => current,
    onStage: (stage: UploadStage) => stages.push(stage),
    onProgress: (percent: number) => percents.push(percent),
    onTransfer: (transfer: Transfer | null) => {
      running = transfer;
    },
  };
  return {
    held,
    registered,
    stages,
    percents,
    steps,
    watch,
    changeAccount: () => {
      current = false;
      running?.abort();
    },
  };
}

const input = (file: File) => ({
  accountId: 'a1',
  brandEntityId: 'B1',
  usage: 'LOGO' as const,
  file,
});

async function stoppedWith(work: Promise<unknown>) {
  const error = await work.then(
    () => null,
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(UploadStopped);
  return (error as UploadStopped).text;
}

describe('an upload', () => {
  it('refuses an http: address before any transfer', async () => {
    const h = harness('http://127.0.0.1:9/upload/t1');
    const text = await stoppedWith(
      runUpload(input(fileOf('a.png', 'image/png', 5)), h.steps, h.watch),
    );
    expect(text).toEqual({ key: 'creative:upload.badUrl' });
    expect(h.held.calls).toEqual([]);
    expect(h.registered).toEqual([]);
  });

  it.each([
    [
      'a 403 answer with its status',
      { kind: 'status', status: 403 },
      { key: 'ui:upload_failed', values: { status: 403 } },
    ],
    ['a time-out', { kind: 'timeout' }, { key: 'creative:upload.timeout' }],
    ['a network error', { kind: 'network' }, { key: 'creative:upload.network' }],
    ['the user cancelling', { kind: 'aborted' }, { key: 'creative:upload.cancelled' }],
  ] as const)('stops at %s and registers nothing', async (_case, result, expected) => {
    const h = harness();
    const work = runUpload(input(fileOf('a.png', 'image/png', 5)), h.steps, h.watch);
    await vi.waitFor(() => expect(h.held.calls).toHaveLength(1));
    h.held.settle(result);
    expect(await stoppedWith(work)).toEqual(expected);
    expect(h.registered).toEqual([]);
  });

  it.each([
    ['an image with its chosen usage', fileOf('logo.png', 'image/png', 5), 'IMAGE', ['LOGO']],
    [
      'a video as a background video',
      fileOf('clip.mp4', 'video/mp4', 5),
      'VIDEO',
      ['BACKGROUND_VIDEO'],
    ],
  ])('registers %s once the file arrived', async (_case, file, assetType, subTypes) => {
    const h = harness();
    const work = runUpload(input(file), h.steps, h.watch);
    await vi.waitFor(() => expect(h.held.calls).toHaveLength(1));
    h.held.progress(0.456);
    h.held.settle({ kind: 'done' });
    expect(await work).toEqual({ assetId: 'asset-1', versionId: 'v1' });
    expect(h.stages).toEqual(['request', 'transfer', 'register']);
    expect(h.percents).toEqual([0, 46, 100]);
    expect(h.registered).toEqual([
      {
        accountId: 'a1',
        url: 'https://127.0.0.1:9/upload/t1',
        name: file.name,
        assetType,
        brandEntityId: 'B1',
        assetSubTypeList: subTypes,
      },
    ]);
  });

  it('aborts the transfer when the account changes, ignores its progress and registers nothing', async () => {
    const h = harness();
    const work = runUpload(input(fileOf('a.png', 'image/png', 5)), h.steps, h.watch);
    await vi.waitFor(() => expect(h.held.calls).toHaveLength(1));
    h.changeAccount();
    h.held.progress(0.9);
    expect(await stoppedWith(work)).toEqual({ key: 'creative:upload.changed' });
    expect(h.held.aborted.count).toBe(1);
    expect(h.percents).toEqual([0]);
    expect(h.registered).toEqual([]);
  });
});

describe('the status after a refresh', () => {
  const version = (id: string, status?: string, checks?: unknown[]) => ({
    assetIdentifier: { version: id },
    ...(status ? { assetStatus: status } : {}),
    ...(checks ? { failedSpecChecks: checks } : {}),
  });
  it.each([
    [
      'the registered version, with its failed programs',
      {
        assetVersionList: [
          version('v0', 'AVAILABLE'),
          version('v1', 'FAILED', [{ specProgramName: 'SB' }, { Program: 'SD' }]),
        ],
      },
      'v1',
      [],
      { status: 'FAILED', failedChecks: ['SB', 'SD'] },
    ],
    [
      'the first version when none has the id, keeping the known checks',
      { assetVersionList: [version('v0', 'AVAILABLE')] },
      'v9',
      ['SB'],
      { status: 'AVAILABLE', failedChecks: ['SB'] },
    ],
    ['UNKNOWN without versions', {}, null, [], { status: 'UNKNOWN', failedChecks: [] }],
  ])('%s', (_case, asset, versionId, previous, expected) => {
    expect(versionStatus(asset, versionId, previous)).toEqual(expected);
  });
});
