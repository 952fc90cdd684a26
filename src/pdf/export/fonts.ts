// Inter for PDF documents: the TrueType files are read once for the page's life (a failed read is
// tried again next time), added to each document, and the document's text functions are wrapped so
// every string first goes through the text fallback.
import type { jsPDF } from "jspdf";
import { currentLanguage, currentTable, englishTable, languageInfo, translate } from "../../i18n";
import { addInterFonts } from "../furniture/fonts";
import { applyFallback, textFallbackFor } from "./textFallback";

export const INTER_TTF = { normal: "/fonts/Inter-Regular.ttf", bold: "/fonts/Inter-Bold.ttf" } as const;

export class FontLoadError extends Error {}

/** Bytes as base64, in chunks so large files do not overflow the argument list. */
export function toBase64(bytes: Uint8Array): string {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

export async function fetchBase64(url: string, fetcher: typeof fetch = fetch): Promise<string> {
  let response: Response;
  try {
    response = await fetcher(url);
  } catch {
    throw new FontLoadError(translate("Impossibile caricare il font Inter per l'esportazione PDF ({0}: {1})", [url, 0]));
  }
  if (!response.ok) throw new FontLoadError(translate("Impossibile caricare il font Inter per l'esportazione PDF ({0}: {1})", [url, response.status]));
  return toBase64(new Uint8Array(await response.arrayBuffer()));
}

let interFonts: Promise<{ normal: string; bold: string }> | null = null;

/** The two TrueType faces as base64, read once; a failed read is forgotten so the next export tries again. */
export function loadInterTtf(fetcher: typeof fetch = fetch): Promise<{ normal: string; bold: string }> {
  interFonts ??= Promise.all([fetchBase64(INTER_TTF.normal, fetcher), fetchBase64(INTER_TTF.bold, fetcher)]).then(
    ([normal, bold]) => ({ normal, bold }),
    (error: unknown) => {
      interFonts = null;
      throw error;
    },
  );
  return interFonts;
}

/** The fallback of the current interface language. */
export function currentTextFallback(): (text: string) => string {
  return textFallbackFor({ id: currentLanguage, script: languageInfo(currentLanguage).script, table: currentTable(), english: englishTable() });
}

const WRAPPED = Symbol("zunta:text-fallback");

/** Every string the document draws or measures first passes through `fallback`. */
export function wrapTextFunctions(doc: jsPDF, fallback: (text: string) => string): void {
  const target = doc as jsPDF & { [WRAPPED]?: true };
  if (target[WRAPPED]) return;
  target[WRAPPED] = true;
  const text = doc.text.bind(doc);
  const getTextWidth = doc.getTextWidth.bind(doc);
  const splitTextToSize = doc.splitTextToSize.bind(doc);
  const getStringUnitWidth = doc.getStringUnitWidth.bind(doc);
  doc.text = ((value: string | string[], ...rest: unknown[]) => (text as (...args: unknown[]) => jsPDF)(applyFallback(value, fallback), ...rest)) as jsPDF["text"];
  doc.getTextWidth = (value: string) => getTextWidth(applyFallback(value, fallback));
  doc.splitTextToSize = (value: string, maxlen: number, options?: unknown) => splitTextToSize(applyFallback(value, fallback), maxlen, options) as string[];
  doc.getStringUnitWidth = (value: string, options?: unknown) => getStringUnitWidth(applyFallback(value, fallback), options);
}

export async function embedFonts(doc: jsPDF, fetcher?: typeof fetch): Promise<void> {
  addInterFonts(doc, await loadInterTtf(fetcher));
  wrapTextFunctions(doc, currentTextFallback());
}
