// Links that leave the application. In the desktop build only the vendor's web site and privacy
// address may be opened, through the system; the shell's opener scope allows exactly the same.
import { isDesktop as pageIsDesktop } from "./runtimeInfo";

export interface VendorAddresses {
  /** An https origin. */
  site: string;
  /** A bare address, without "mailto:". */
  privacyMail: string;
}

export const VENDOR: Readonly<VendorAddresses> = Object.freeze({
  site: import.meta.env.ZUNTA_VENDOR_SITE,
  privacyMail: import.meta.env.ZUNTA_PRIVACY_MAIL,
});

export interface LinkOpenResult {
  /** False when the caller should let the browser follow the link. */
  handled: boolean;
  ok: boolean;
  reason?: "not-approved" | "open-failed";
}

export function isApprovedExternalLink(address: unknown, vendor: VendorAddresses = VENDOR): boolean {
  if (typeof address !== "string" || address === "") return false;
  if (address === `mailto:${vendor.privacyMail}`) return true;
  let origin: string;
  try {
    origin = new URL(address).origin;
  } catch {
    return false;
  }
  // Addresses without an origin of their own (mailto:, data:, javascript:) all report "null".
  return origin !== "null" && origin === new URL(vendor.site).origin;
}

export interface OpenLinkOptions {
  isDesktop?: () => boolean;
  openUrl?: (address: string) => Promise<void>;
}

async function systemOpen(address: string): Promise<void> {
  const { openUrl } = await import("./plugins");
  await openUrl(address);
}

export async function openExternalLink(address: string, options: OpenLinkOptions = {}): Promise<LinkOpenResult> {
  const { isDesktop = pageIsDesktop, openUrl = systemOpen } = options;
  if (!isDesktop()) return { handled: false, ok: true };
  if (!isApprovedExternalLink(address)) return { handled: true, ok: false, reason: "not-approved" };
  try {
    await openUrl(address);
    return { handled: true, ok: true };
  } catch (e) {
    console.warn("the link could not be opened", e);
    return { handled: true, ok: false, reason: "open-failed" };
  }
}

export type LegalDoc = "privacy" | "terms";

const LEGAL_PATHS: Record<LegalDoc, { it: string; en: string }> = {
  privacy: { it: "/privacy/", en: "/en/privacy/" },
  terms: { it: "/terms/", en: "/en/terms/" },
};

// The documents exist in Italian and English only, so their labels follow the document's language
// rather than the interface tables.
const LEGAL_LABELS: Record<LegalDoc, { it: string; en: string }> = {
  privacy: { it: "Informativa privacy", en: "Privacy notice" },
  terms: { it: "Condizioni d’uso", en: "Terms of use" },
};

const documentLanguage = (language: string): "it" | "en" => (language === "it" ? "it" : "en");

/** Null until the current terms are known (a terms record was read from the backend). */
export function legalDocUrl(kind: LegalDoc, language: string, currentTerms: unknown): string | null {
  if (currentTerms === null || currentTerms === undefined) return null;
  return new URL(LEGAL_PATHS[kind][documentLanguage(language)], VENDOR.site).href;
}

export function legalDocLabel(kind: LegalDoc, language: string): string {
  return LEGAL_LABELS[kind][documentLanguage(language)];
}
