// Project data printed in title blocks, covers and indexes. A stored title block may hold any
// subset of its fields; an absent field reads as its default.
import { isRecord } from "./records";

export const TITLE_BLOCK_TEXT_FIELDS = [
  "projectName",
  "client",
  "organizationName",
  "location",
  "drawnBy",
  "date",
  "revision",
  "scale",
  "drawingNumber",
  "orderNumber",
  "cadFile",
  "revisionNote",
  "notes",
] as const;

export type TitleBlockTextField = (typeof TITLE_BLOCK_TEXT_FIELDS)[number];

export const CARTIGLIO_VARIANTS = ["compact", "wide", "strip"] as const;
export const COVER_VARIANTS = ["standard", "framed"] as const;
export const INDEX_VARIANTS = ["standard", "tabular"] as const;

export type ResolvedTitleBlock = Record<TitleBlockTextField, string> & {
  logoDataUrl: string | null;
  customerLogoDataUrl: string | null;
  logoFileId: string | null;
  customerLogoFileId: string | null;
  showPortAttachmentLabels: boolean;
  schematicPrintMonochromeDevices: boolean;
  cartiglioVariant: (typeof CARTIGLIO_VARIANTS)[number];
  coverVariant: (typeof COVER_VARIANTS)[number];
  indexVariant: (typeof INDEX_VARIANTS)[number];
  schematicLabelScale: number;
  deviceDrawingTextScale: number;
  cableTextScale: number;
  rackLabelMode: string;
  typography?: Record<string, unknown>;
};

/** The stored form: any subset of the fields, plus fields of newer versions. */
export type TitleBlock = Partial<ResolvedTitleBlock> & { [key: string]: unknown };

const LOGO_FIELDS = ["logoDataUrl", "customerLogoDataUrl", "logoFileId", "customerLogoFileId"] as const;

const DEFAULTS: Omit<ResolvedTitleBlock, TitleBlockTextField | "typography"> = {
  logoDataUrl: null,
  customerLogoDataUrl: null,
  logoFileId: null,
  customerLogoFileId: null,
  showPortAttachmentLabels: true,
  schematicPrintMonochromeDevices: false,
  cartiglioVariant: "compact",
  coverVariant: "standard",
  indexVariant: "standard",
  schematicLabelScale: 1,
  deviceDrawingTextScale: 1,
  cableTextScale: 1,
  rackLabelMode: "name",
};

/** A new project's title block: the thirteen texts and the two embedded logos. */
export function emptyTitleBlock(): TitleBlock {
  const block: TitleBlock = {};
  for (const field of TITLE_BLOCK_TEXT_FIELDS) block[field] = "";
  block.logoDataUrl = null;
  block.customerLogoDataUrl = null;
  return block;
}

/** Every field, absent ones at their defaults. */
export function readTitleBlock(block: TitleBlock | null | undefined): ResolvedTitleBlock {
  const source = normalizeTitleBlock(block);
  const resolved = { ...DEFAULTS } as ResolvedTitleBlock;
  for (const field of TITLE_BLOCK_TEXT_FIELDS) resolved[field] = "";
  return Object.assign(resolved, source);
}

const isText = (value: unknown) => typeof value === "string";
const isTextOrNull = (value: unknown) => value === null || typeof value === "string";
const isBoolean = (value: unknown) => typeof value === "boolean";
const isFiniteNumber = (value: unknown) => typeof value === "number" && Number.isFinite(value);
const oneOf = (values: readonly string[]) => (value: unknown) => typeof value === "string" && values.includes(value);

const FIELD_CHECKS: Record<string, (value: unknown) => boolean> = {
  ...Object.fromEntries(TITLE_BLOCK_TEXT_FIELDS.map((field) => [field, isText])),
  ...Object.fromEntries(LOGO_FIELDS.map((field) => [field, isTextOrNull])),
  showPortAttachmentLabels: isBoolean,
  schematicPrintMonochromeDevices: isBoolean,
  cartiglioVariant: oneOf(CARTIGLIO_VARIANTS),
  coverVariant: oneOf(COVER_VARIANTS),
  indexVariant: oneOf(INDEX_VARIANTS),
  schematicLabelScale: isFiniteNumber,
  deviceDrawingTextScale: isFiniteNumber,
  cableTextScale: isFiniteNumber,
  rackLabelMode: isText,
  typography: isRecord,
};

/**
 * The stored title block with every known field of the wrong kind removed, so that it reads as its
 * default; unknown fields stay. Not a record: a new project's title block. Unchanged input keeps
 * its identity.
 */
export function normalizeTitleBlock(value: unknown): TitleBlock {
  if (!isRecord(value)) return emptyTitleBlock();
  let result: TitleBlock | null = null;
  for (const [field, check] of Object.entries(FIELD_CHECKS)) {
    if (!Object.hasOwn(value, field) || check(value[field])) continue;
    result ??= { ...value };
    delete result[field];
  }
  return result ?? value;
}
