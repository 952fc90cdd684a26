/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** The product version, taken from the build settings file at build time. */
  readonly ZUNTA_VERSION: string;
}
