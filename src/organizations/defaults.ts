// An organisation's standards for new projects: the defaults object as it is kept (normalised on
// every read and write, whatever the row holds) and the standards form's fields. Applying them to
// a new project is the templates' business; this is the one place that says what a valid
// defaults object is.
import type { CableNumberingMode } from "../model/bundle";
import { isRecord, type CodeFormatPart } from "../model/records";

export const MAX_CODE_FORMAT_PARTS = 8;
export const MIN_BLOCK_SIZE = 1;
export const MAX_BLOCK_SIZE = 10_000;
export const MAX_TITLE_BLOCK_TEXT = 200;

export const TITLE_BLOCK_KEYS = ["drawnBy", "scale", "notes"] as const;
export type TitleBlockKey = (typeof TITLE_BLOCK_KEYS)[number];

export interface OrganizationDefaults {
  cableNumberingMode?: CableNumberingMode;
  codeFormat?: CodeFormatPart[];
  tricicloBlockSize?: number;
  localCableTagEnabled?: boolean;
  titleBlock?: Partial<Record<TitleBlockKey, string>>;
}

const NUMBERING_MODES: ReadonlySet<unknown> = new Set<CableNumberingMode>(["zone", "triciclo"]);

function codeFormatOf(value: unknown): CodeFormatPart[] | undefined {
  if (!Array.isArray(value)) return undefined;
  const parts: unknown[] = value;
  if (!parts.every((part) => isRecord(part) && typeof part.source === "string" && typeof part.style === "string")) return undefined;
  return (parts as CodeFormatPart[]).slice(0, MAX_CODE_FORMAT_PARTS).map(({ source, style }) => ({ source, style }));
}

/** Trimmed, cut to the limit by characters (never half a surrogate pair); empty is none. */
function titleText(value: unknown): string | undefined {
  if (typeof value !== "string") return undefined;
  const text = Array.from(value.trim()).slice(0, MAX_TITLE_BLOCK_TEXT).join("").trim();
  return text === "" ? undefined : text;
}

function titleBlockOf(value: unknown): OrganizationDefaults["titleBlock"] {
  if (!isRecord(value)) return undefined;
  const block: Partial<Record<TitleBlockKey, string>> = {};
  for (const key of TITLE_BLOCK_KEYS) {
    const text = titleText(value[key]);
    if (text !== undefined) block[key] = text;
  }
  return Object.keys(block).length > 0 ? block : undefined;
}

/** Only the known keys, each only when valid; anything else (or a value that is not an object) is dropped. */
export function normalizeOrganizationDefaults(value: unknown): OrganizationDefaults {
  if (!isRecord(value)) return {};
  const out: OrganizationDefaults = {};
  if (NUMBERING_MODES.has(value.cableNumberingMode)) out.cableNumberingMode = value.cableNumberingMode as CableNumberingMode;
  const codeFormat = codeFormatOf(value.codeFormat);
  if (codeFormat) out.codeFormat = codeFormat;
  const size = value.tricicloBlockSize;
  if (typeof size === "number" && Number.isInteger(size) && size >= MIN_BLOCK_SIZE && size <= MAX_BLOCK_SIZE) out.tricicloBlockSize = size;
  if (typeof value.localCableTagEnabled === "boolean") out.localCableTagEnabled = value.localCableTagEnabled;
  const titleBlock = titleBlockOf(value.titleBlock);
  if (titleBlock) out.titleBlock = titleBlock;
  return out;
}

/** The standards form: every field as the user typed or chose it; "" is the app's default. */
export interface StandardsForm {
  cableNumberingMode: "" | CableNumberingMode;
  tricicloBlockSize: string;
  localCableTagEnabled: "" | "yes" | "no";
  drawnBy: string;
  scale: string;
  notes: string;
}

export function standardsForm(defaults: OrganizationDefaults): StandardsForm {
  const tag = defaults.localCableTagEnabled;
  return {
    cableNumberingMode: defaults.cableNumberingMode ?? "",
    tricicloBlockSize: defaults.tricicloBlockSize === undefined ? "" : String(defaults.tricicloBlockSize),
    localCableTagEnabled: tag === undefined ? "" : tag ? "yes" : "no",
    drawnBy: defaults.titleBlock?.drawnBy ?? "",
    scale: defaults.titleBlock?.scale ?? "",
    notes: defaults.titleBlock?.notes ?? "",
  };
}

/**
 * The defaults a form stands for: an emptied field drops its key, a value out of its limits too
 * (normalisation). What the form does not show (the code format) is kept from `previous`.
 */
export function defaultsFromForm(form: StandardsForm, previous: OrganizationDefaults = {}): OrganizationDefaults {
  const size = form.tricicloBlockSize.trim();
  return normalizeOrganizationDefaults({
    ...(previous.codeFormat ? { codeFormat: previous.codeFormat } : {}),
    cableNumberingMode: form.cableNumberingMode || undefined,
    tricicloBlockSize: size === "" ? undefined : Number(size),
    localCableTagEnabled: form.localCableTagEnabled === "" ? undefined : form.localCableTagEnabled === "yes",
    titleBlock: { drawnBy: form.drawnBy, scale: form.scale, notes: form.notes },
  });
}
