/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Origin of the platform service, e.g. "https://platform.example"; absent in development. */
  readonly VITE_PLATFORM_ORIGIN?: string;
  /** "1" switches mock authentication on; off in every shipped build. */
  readonly VITE_MOCK_AUTH?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
