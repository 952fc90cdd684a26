/// <reference types="vite/client" />

// Taken from the build settings file at build time.
interface ImportMetaEnv {
  /** The product version. */
  readonly ZUNTA_VERSION: string;
  /** The vendor's web site, an https origin; the shell's opener scope allows the same one. */
  readonly ZUNTA_VENDOR_SITE: string;
  /** The vendor's privacy mail address, without "mailto:". */
  readonly ZUNTA_PRIVACY_MAIL: string;
  /** The hosted backend's base address and its publishable client key. */
  readonly ZUNTA_BACKEND_URL: string;
  readonly ZUNTA_BACKEND_PUBLISHABLE_KEY: string;
  /** The file service's base address (project files). */
  readonly ZUNTA_FILE_SERVICE_URL: string;
}
