// The one request of the UI that does not go through the request function: the raw file goes by
// PUT to a pre-signed storage address on another origin. That address carries its own
// authorisation, so our bearer token and organisation header must not travel with it, and the
// user needs upload progress, which only XMLHttpRequest reports.

/** How long a transfer may take before it is given up. */
export const TRANSFER_TIME_LIMIT_MS = 120_000;

export type TransferResult =
  | { kind: 'done' }
  | { kind: 'status'; status: number }
  | { kind: 'timeout' }
  | { kind: 'network' }
  | { kind: 'aborted' };

export interface Transfer {
  /** Settles once, never rejects. */
  result: Promise<TransferResult>;
  abort: () => void;
}

/** Sends `file` to `address`; `onProgress` gets the share sent so far, 0 to 1. */
export type TransferFunction = (
  address: string,
  file: File,
  onProgress: (fraction: number) => void,
) => Transfer;

export const putFile: TransferFunction = (address, file, onProgress) => {
  const xhr = new XMLHttpRequest();
  let finish: (result: TransferResult) => void = () => {};
  const result = new Promise<TransferResult>((resolve) => {
    let settled = false;
    finish = (outcome) => {
      if (settled) return;
      settled = true;
      resolve(outcome);
    };
  });
  xhr.open('PUT', address);
  xhr.timeout = TRANSFER_TIME_LIMIT_MS;
  xhr.setRequestHeader('Content-Type', file.type);
  xhr.upload.onprogress = (event) => {
    if (event.lengthComputable && event.total > 0) onProgress(event.loaded / event.total);
  };
  xhr.onload = () =>
    finish(
      xhr.status >= 200 && xhr.status < 300
        ? { kind: 'done' }
        : { kind: 'status', status: xhr.status },
    );
  xhr.ontimeout = () => finish({ kind: 'timeout' });
  xhr.onerror = () => finish({ kind: 'network' });
  xhr.onabort = () => finish({ kind: 'aborted' });
  xhr.send(file);
  return {
    result,
    // Settled here as well: a cancelled upload must read as cancelled even when the request
    // had not reached the network yet and so raises no abort event.
    abort: () => {
      finish({ kind: 'aborted' });
      xhr.abort();
    },
  };
};
