import { PLATFORM_ORIGIN } from '../api';

export const AVATAR_SEEDS = [
  'Sara',
  'Alex',
  'Mia',
  'Leo',
  'Kenji',
  'Yui',
  'Tom',
  'Ana',
  'Bob',
  'Cara',
  'Dan',
  'Eve',
  'Finn',
  'Gigi',
  'Hana',
  'Ian',
  'Joy',
  'Kai',
  'Luna',
  'Max',
  'Nora',
  'Omar',
  'Pia',
  'Quin',
  'Rin',
  'Sky',
  'Tara',
  'Uma',
  'Vik',
  'Wren',
] as const;

const PEOPLE_BACKGROUNDS = 'ecfccb,d1fae5,e0e7ff,fae8ff,fee2e2,dbeafe,fef3c7';

export type GalleryKey = 'people' | 'abstract';

export interface AvatarPreset {
  seed: string;
  url: string;
}

function configuredOrigin(): string | undefined {
  const value: unknown = import.meta.env.VITE_AVATAR_ORIGIN;
  return typeof value === 'string' && value.trim() !== ''
    ? value.trim().replace(/\/+$/, '')
    : undefined;
}

/** The avatar-generation service is hosted by the platform unless the build names another. */
export const AVATAR_ORIGIN: string = configuredOrigin() ?? PLATFORM_ORIGIN;

export function galleryOf(key: GalleryKey, origin: string = AVATAR_ORIGIN): AvatarPreset[] {
  return AVATAR_SEEDS.map((seed, index) => {
    const query = `seed=${encodeURIComponent(seed)}`;
    const url =
      key === 'people'
        ? `${origin}/9.x/notionists/png?${query}&backgroundColor=${PEOPLE_BACKGROUNDS}`
        : `${origin}/9.x/${index % 2 === 1 ? 'glass' : 'shapes'}/png?${query}`;
    return { seed, url };
  });
}
