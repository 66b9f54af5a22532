import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../api';
import { server } from '../../testing/msw_server';
import { renderWithProviders } from '../../testing/render';
import { AvatarDialog } from '../avatar_dialog';
import { galleryOf } from '../avatar_presets';
import { createProfileClient } from '../profile_client';

function avatarService(status = 200) {
  const uploads: File[] = [];
  const presets: unknown[] = [];
  server.use(
    http.post(`${API_BASE}/users/me/avatar`, async ({ request }) => {
      uploads.push((await request.formData()).get('file') as File);
      return HttpResponse.json({ avatarUrl: 'https://img.test/uploaded' }, { status });
    }),
    http.post(`${API_BASE}/users/me/avatar/preset`, async ({ request }) => {
      presets.push(await request.json());
      return HttpResponse.json({ avatarUrl: 'https://img.test/preset' }, { status });
    }),
  );
  return { uploads, presets };
}

function renderDialog() {
  const onSaved = vi.fn();
  const onClose = vi.fn();
  renderWithProviders(<AvatarDialog opened onClose={onClose} name="avery" onSaved={onSaved} />);
  return { onSaved, onClose, user: userEvent.setup() };
}

const picker = () => document.querySelector<HTMLInputElement>('input[type="file"]')!;

describe('the avatar galleries', () => {
  it('build 30 images each from the seeds, glass and shapes alternating', () => {
    const people = galleryOf('people', 'https://a.test');
    const abstract = galleryOf('abstract', 'https://a.test');
    expect(people).toHaveLength(30);
    expect(people[0].url).toBe(
      'https://a.test/9.x/notionists/png?seed=Sara&backgroundColor=ecfccb,d1fae5,e0e7ff,fae8ff,fee2e2,dbeafe,fef3c7',
    );
    expect(abstract.slice(0, 2).map((p) => p.url)).toEqual([
      'https://a.test/9.x/shapes/png?seed=Sara',
      'https://a.test/9.x/glass/png?seed=Alex',
    ]);
    expect(abstract[29].seed).toBe('Wren');
  });
});

describe('the avatar dialog', () => {
  it('saves a chosen preset and hands back the new address', async () => {
    const service = avatarService();
    const { onSaved, onClose, user } = renderDialog();
    const save = screen.getByRole('button', { name: '保存' });
    expect(save).toBeDisabled();
    await user.click(screen.getByRole('radio', { name: '抽象' }));
    await user.click(screen.getByRole('button', { name: 'Alex' }));
    await user.click(save);
    await waitFor(() => expect(onSaved).toHaveBeenCalledWith('https://img.test/preset'));
    expect(service.presets).toEqual([{ presetUrl: galleryOf('abstract')[1].url }]);
    expect(onClose).toHaveBeenCalled();
  });

  it('uploads a JPEG under the name "avatar.png" and ignores files above 2 MB', async () => {
    const service = avatarService();
    const { onSaved, user } = renderDialog();
    await user.click(screen.getByRole('tab', { name: '上传图片' }));
    const save = screen.getByRole('button', { name: '保存' });

    const big = new File([new Uint8Array(2_097_153)], 'big.png', { type: 'image/png' });
    await user.upload(picker(), big);
    expect(save).toBeDisabled();

    const jpeg = new File([new Uint8Array([0xff, 0xd8, 0xff, 0xe0])], 'me.jpg', {
      type: 'image/jpeg',
    });
    await user.upload(picker(), jpeg);
    await user.click(save);
    await waitFor(() => expect(onSaved).toHaveBeenCalledWith('https://img.test/uploaded'));
    expect(service.uploads.map((f) => f.size)).toEqual([4]);
  });

  it('names every upload "avatar.png" in the form it sends', async () => {
    const sent: Array<[string, RequestInit | undefined]> = [];
    const client = createProfileClient(async <T,>(path: string, init?: RequestInit) => {
      sent.push([path, init]);
      return { avatarUrl: 'https://img.test/a' } as T;
    });
    const jpeg = new File([new Uint8Array([0xff, 0xd8, 0xff])], 'photo.jpeg', {
      type: 'image/jpeg',
    });
    await expect(client.upload(jpeg)).resolves.toBe('https://img.test/a');
    const [path, init] = sent[0];
    expect([path, init?.method]).toEqual(['/users/me/avatar', 'POST']);
    expect(((init?.body as FormData).get('file') as File).name).toBe('avatar.png');
  });

  it('stays open without a message when saving fails', async () => {
    avatarService(500);
    const { onSaved, onClose, user } = renderDialog();
    await user.click(screen.getByRole('button', { name: 'Sara' }));
    await user.click(screen.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(screen.getByRole('button', { name: '保存' })).toBeEnabled());
    expect(onSaved).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
