import { apiRequest, type RequestFunction } from '../api';

/** The signed-in user as "/users/me" describes them. */
export interface Profile {
  displayName?: string;
  email?: string;
  avatarUrl?: string;
}

/** Biggest image the upload tab accepts. */
export const MAX_AVATAR_BYTES = 2_097_152;
export const AVATAR_FILE_NAME = 'avatar.png';

function text(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

function avatarUrlOf(answer: unknown): string {
  const url = text((answer as Record<string, unknown> | null)?.avatarUrl);
  if (!url) throw new Error('the service answered without an avatar address');
  return url;
}

export function createProfileClient(request: RequestFunction = apiRequest) {
  return {
    async getMe(): Promise<Profile> {
      const me = await request<Record<string, unknown> | null>('/users/me');
      return {
        displayName: text(me?.displayName),
        email: text(me?.email),
        avatarUrl: text(me?.avatarUrl),
      };
    },
    /** Chooses a preset image; answers the new avatar address. */
    async savePreset(presetUrl: string): Promise<string> {
      return avatarUrlOf(
        await request('/users/me/avatar/preset', {
          method: 'POST',
          body: JSON.stringify({ presetUrl }),
        }),
      );
    },
    /** Uploads an image; the service learns its type from the bytes, the name is always "avatar.png". */
    async upload(image: Blob): Promise<string> {
      const form = new FormData();
      form.append('file', image, AVATAR_FILE_NAME);
      return avatarUrlOf(await request('/users/me/avatar', { method: 'POST', body: form }));
    },
  };
}

export type ProfileClient = ReturnType<typeof createProfileClient>;

export const profileClient: ProfileClient = createProfileClient();
