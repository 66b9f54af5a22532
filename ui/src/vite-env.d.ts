/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Origin of the platform service, e.g. "https://platform.example"; absent in development. */
  readonly VITE_PLATFORM_ORIGIN?: string;
  /** "1" switches mock authentication on; off in every shipped build. */
  readonly VITE_MOCK_AUTH?: string;
  /** Origin of the avatar-image service; the platform origin when absent. */
  readonly VITE_AVATAR_ORIGIN?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
