import type { Transfer, TransferFunction, TransferResult } from '../../api';
import type { AssetRegistration, RegisteredAsset } from './creatives_client';

export const ACCEPTED_TYPES = ['image/jpeg', 'image/png', 'video/mp4', 'video/quicktime'] as const;
export const MAX_UPLOAD_BYTES = 100 * 1024 * 1024;
export const IMAGE_USAGES = ['PRODUCT_IMAGE', 'LOGO', 'LIFESTYLE_IMAGE', 'OTHER_IMAGE'] as const;
export type ImageUsage = (typeof IMAGE_USAGES)[number];
export const VIDEO_SUBTYPE = 'BACKGROUND_VIDEO';

/** A text key with its values; the dialog turns it into words. */
export interface UploadText {
  key: string;
  values?: Record<string, unknown>;
}

/** An upload stopped at one of its stages, in the user's words. */
export class UploadStopped extends Error {
  readonly text: UploadText;
  constructor(text: UploadText) {
    super(text.key);
    this.name = 'UploadStopped';
    this.text = text;
  }
}

export const isVideoFile = (file: Pick<File, 'type'>) => file.type.startsWith('video/');

/** The first check the chosen inputs fail before anything is sent, or null. */
export function uploadCheck(
  accountId: string | null,
  brandEntityId: string | null,
  file: Pick<File, 'type' | 'size'> | null,
): string | null {
  if (!accountId || !brandEntityId || !file) return 'creative:upload.required';
  if (!(ACCEPTED_TYPES as readonly string[]).includes(file.type) || file.size <= 0)
    return 'creative:upload.invalid';
  if (file.size > MAX_UPLOAD_BYTES) return 'creative:upload.size';
  return null;
}

/** "name.png · 2.5 MB" */
export const fileLine = (file: Pick<File, 'name' | 'size'>) =>
  `${file.name} · ${(file.size / (1024 * 1024)).toFixed(1)} MB`;

const TRANSFER_FAILURES: Record<Exclude<TransferResult['kind'], 'done' | 'status'>, string> = {
  timeout: 'creative:upload.timeout',
  network: 'creative:upload.network',
  aborted: 'creative:upload.cancelled',
};

export interface UploadSteps {
  requestAddress: (
    accountId: string,
    filename: string,
    contentType: string,
  ) => Promise<string | null>;
  transfer: TransferFunction;
  register: (registration: AssetRegistration) => Promise<RegisteredAsset>;
}

export type UploadStage = 'request' | 'transfer' | 'register';

export interface UploadWatch {
  /** False once the account (or profile) the upload started with is no longer the chosen one. */
  stillCurrent: () => boolean;
  onStage: (stage: UploadStage) => void;
  onProgress: (percent: number) => void;
  /** The running transfer, so it can be aborted from outside; null once it settled. */
  onTransfer: (transfer: Transfer | null) => void;
}

export interface UploadInput {
  accountId: string;
  brandEntityId: string;
  usage: ImageUsage;
  file: File;
}

const CHANGED = { key: 'creative:upload.changed' };

/**
 * Address, transfer, registration. Each stage first checks the account is still the one the
 * upload started with, and nothing is registered unless the file arrived.
 */
export async function runUpload(
  { accountId, brandEntityId, usage, file }: UploadInput,
  steps: UploadSteps,
  watch: UploadWatch,
): Promise<RegisteredAsset> {
  const guard = () => {
    if (!watch.stillCurrent()) throw new UploadStopped(CHANGED);
  };
  guard();
  watch.onStage('request');
  const address = await steps.requestAddress(accountId, file.name, file.type);
  guard();
  // A storage address without TLS would expose the file and is not what the service issues.
  if (!address || !address.startsWith('https:'))
    throw new UploadStopped({ key: 'creative:upload.badUrl' });

  watch.onStage('transfer');
  watch.onProgress(0);
  const transfer = steps.transfer(address, file, (fraction) => {
    if (watch.stillCurrent()) watch.onProgress(Math.round(fraction * 100));
  });
  watch.onTransfer(transfer);
  const sent = await transfer.result;
  watch.onTransfer(null);
  guard();
  if (sent.kind === 'status')
    throw new UploadStopped({ key: 'ui:upload_failed', values: { status: sent.status } });
  if (sent.kind !== 'done') throw new UploadStopped({ key: TRANSFER_FAILURES[sent.kind] });
  watch.onProgress(100);

  watch.onStage('register');
  const video = isVideoFile(file);
  const registered = await steps.register({
    accountId,
    url: address,
    name: file.name,
    assetType: video ? 'VIDEO' : 'IMAGE',
    brandEntityId,
    assetSubTypeList: [video ? VIDEO_SUBTYPE : usage],
  });
  guard();
  return registered;
}

export interface AssetCheck {
  status: string;
  failedChecks: string[];
}

/**
 * The status of the registered version in an asset's details: the version named by `versionId`,
 * else the first; its failed checks, else the ones known before.
 */
export function versionStatus(
  asset: unknown,
  versionId: string | null,
  previousChecks: readonly string[],
): AssetCheck {
  const versions = (asset as { assetVersionList?: unknown } | null)?.assetVersionList;
  const list = Array.isArray(versions)
    ? versions.filter((v): v is Record<string, unknown> => !!v && typeof v === 'object')
    : [];
  const versionOf = (entry: Record<string, unknown>) =>
    (entry.assetIdentifier as { version?: unknown } | undefined)?.version;
  const chosen =
    (versionId !== null
      ? list.find((entry) => String(versionOf(entry)) === versionId)
      : undefined) ?? list[0];
  const status =
    typeof chosen?.assetStatus === 'string' && chosen.assetStatus !== ''
      ? chosen.assetStatus
      : 'UNKNOWN';
  const checks = Array.isArray(chosen?.failedSpecChecks)
    ? chosen.failedSpecChecks
        .map((check: unknown) => {
          const entry = (check ?? {}) as Record<string, unknown>;
          return entry.specProgramName ?? entry.Program;
        })
        .filter((name): name is string => typeof name === 'string' && name !== '')
    : null;
  return { status, failedChecks: checks ?? [...previousChecks] };
}
