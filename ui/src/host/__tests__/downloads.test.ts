import { installFakeBridge, uninstallFakeBridge } from '../../testing/fake_bridge';
import { onDownloadFinished, type DownloadOutcome } from '../shell_operations';

describe('download outcomes from the desktop host', () => {
  afterEach(() => uninstallFakeBridge());

  it('passes saved and failed downloads on and ignores payloads of another shape', async () => {
    const host = installFakeBridge();
    const heard: DownloadOutcome[] = [];
    const stop = onDownloadFinished((outcome) => heard.push(outcome));
    await vi.waitFor(() => expect(host.listenerCount('tavrin-download-finished')).toBe(1));

    const saved = {
      saved: true,
      fileName: 'report (1).csv',
      path: '/home/u/Downloads/report (1).csv',
    };
    const failed = { saved: false, fileName: 'report.csv', message: 'cannot create the folder' };
    for (const payload of [
      saved,
      null,
      'report.csv',
      { saved: true, fileName: 'report.csv' }, // saved without a path
      { saved: false, fileName: 'report.csv' }, // failed without a reason
      { saved: 'yes', fileName: 'report.csv', path: '/x' },
      failed,
    ]) {
      host.emit('tavrin-download-finished', payload);
    }
    expect(heard).toEqual([saved, failed]);

    stop();
    host.emit('tavrin-download-finished', saved);
    expect(heard).toHaveLength(2);
  });

  it('hears nothing outside the host', () => {
    const heard: DownloadOutcome[] = [];
    const stop = onDownloadFinished((outcome) => heard.push(outcome));
    stop();
    expect(heard).toEqual([]);
  });
});
