// Text sizes and colours of the views that print (I/O mapping, racks, DIN panels, device layout),
// per kind of text. They belong to the project: the title block's `typography` holds, per view and
// role, only what differs from the defaults, so screen, print and PDF all resolve the same values.
import { markForTranslation } from "../i18n";
import { isRecord } from "../model/records";
import type { TitleBlock } from "../model/titleBlock";

export type TypographyViewKey = "ioMapping" | "rack" | "dinPanel" | "deviceLayout";

export interface TextRole {
  key: string;
  /** Italian, marked for translation. */
  label: string;
  /** Italian, marked for translation; null when the role has none. */
  hint: string | null;
  /** CSS pixels at scale 1. */
  defaultSize: number;
  min: number;
  max: number;
}

export interface TypographyView {
  key: TypographyViewKey;
  label: string;
  /** False for a label that is shown as written in every language. */
  translated: boolean;
  roles: readonly TextRole[];
}

const role = (key: string, label: string, hint: string | null, defaultSize: number, min: number, max: number): TextRole => ({
  key,
  label,
  hint,
  defaultSize,
  min,
  max,
});

export const TYPOGRAPHY_VIEWS: readonly TypographyView[] = [
  {
    key: "ioMapping",
    label: markForTranslation("I/O Mapping"),
    translated: true,
    roles: [
      role("portLabel", markForTranslation("Etichette porte"), markForTranslation("Nome, codice, cavo o PoE mostrati accanto a ogni porta"), 8, 5, 16),
      role("portNumber", markForTranslation("Numeri porta"), markForTranslation("Numero o nome della porta sotto/sopra la presa"), 8.5, 5, 16),
    ],
  },
  {
    key: "rack",
    label: markForTranslation("Rack Layout"),
    translated: true,
    roles: [
      role("deviceLabel", markForTranslation("Nomi dispositivi"), markForTranslation("Nome o codice di dispositivi e accessori nella colonna Schema"), 11, 6, 20),
      role("containerContents", markForTranslation("Contenuto cassetti"), markForTranslation("Dispositivi elencati dentro cassetti e mensole"), 10, 5, 18),
      role("unitNumber", markForTranslation("Numeri U"), markForTranslation("Posizione U a sinistra di ogni riga dello Schema"), 10, 5, 18),
    ],
  },
  {
    key: "dinPanel",
    label: markForTranslation("Quadro elettrico"),
    translated: true,
    roles: [
      role("componentLabel", markForTranslation("Nomi componenti"), markForTranslation("Nome di dispositivi e accessori nella colonna Schema"), 11, 6, 20),
      role("rowNumber", markForTranslation("Numeri fila"), markForTranslation("Numero della fila DIN accanto a ogni guida"), 9, 5, 18),
      role("annotation", markForTranslation("Annotazioni"), markForTranslation("Quota della scatola da incasso"), 9, 5, 18),
    ],
  },
  {
    key: "deviceLayout",
    label: "Device Layout",
    translated: false,
    roles: [
      role("deviceLabel", markForTranslation("Codici dispositivi"), markForTranslation("Etichetta con il codice accanto a ogni dispositivo"), 9, 5, 24),
      role("zoneName", markForTranslation("Nomi zone"), null, 13, 6, 32),
      role("floorName", markForTranslation("Nomi piani"), null, 12, 6, 32),
      role("rackName", markForTranslation("Nomi rack"), null, 12, 6, 32),
      role("junctionName", markForTranslation("Punti di giunzione"), null, 10, 5, 24),
    ],
  },
];

/** The stored form: view key → role key → {size?, color?}. Entries of other views are kept as they are. */
export type Typography = Record<string, unknown>;

export interface TypographyPatch {
  size?: unknown;
  color?: unknown;
}

export interface ResolvedTextRole {
  size: number;
  /** "#" and six lower-case hexadecimal digits; null = automatic. */
  color: string | null;
  scale: number;
  isDefault: boolean;
}

export type ResolvedTypography = Readonly<Record<string, ResolvedTextRole>>;

/** The colour shown in the picker while a role's colour is automatic. */
export const AUTOMATIC_TEXT_COLOR = "#64748b";

export function typographyView(viewKey: string): TypographyView | undefined {
  return TYPOGRAPHY_VIEWS.find((view) => view.key === viewKey);
}

/** A stored or typed size within the role's limits in steps of 0.5, or null when it is not one. */
export function normalizeRoleSize(textRole: TextRole, value: unknown): number | null {
  let number: number;
  if (typeof value === "number") number = value;
  else if (typeof value === "string") number = value.trim() === "" ? NaN : Number(value.replace(",", "."));
  else return null;
  if (!Number.isFinite(number) || number <= 0) return null;
  const clamped = Math.min(textRole.max, Math.max(textRole.min, number));
  return Math.round(clamped * 2) / 2;
}

const HEX_COLOR = /^#[0-9a-f]{6}$/i;

/** "#" and six hexadecimal digits in lower case; anything else is automatic (null). */
export function normalizeTextColor(value: unknown): string | null {
  return typeof value === "string" && HEX_COLOR.test(value) ? value.toLowerCase() : null;
}

/** [r, g, b] of a valid colour, for drawing into PDF documents; null otherwise. */
export function textColorRgb(color: unknown): [number, number, number] | null {
  const hex = normalizeTextColor(color);
  if (!hex) return null;
  return [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16)) as [number, number, number];
}

// A stored entry that is no record reads as nothing stored.
const entryOf = (value: unknown): Record<string, unknown> => (isRecord(value) ? value : {});

const sameEntry = (a: Record<string, unknown>, b: Record<string, unknown>) => {
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((key) => Object.hasOwn(b, key) && Object.is(a[key], b[key]));
};

/**
 * The typography with one role's size and/or colour set. A size that is not valid or equals the
 * default is removed, as is a colour that is not valid; an emptied role entry goes, then an emptied
 * view entry. An unknown view or role, or a change that changes nothing, answers the input itself.
 */
export function setRoleTypography(
  typography: Typography | undefined,
  viewKey: string,
  roleKey: string,
  patch: TypographyPatch,
): Typography | undefined {
  const textRole = typographyView(viewKey)?.roles.find((entry) => entry.key === roleKey);
  if (!textRole) return typography;
  const viewEntry = entryOf(typography?.[viewKey]);
  const roleEntry = entryOf(viewEntry[roleKey]);
  const nextRole: Record<string, unknown> = { ...roleEntry };
  if (Object.hasOwn(patch, "size")) {
    const size = normalizeRoleSize(textRole, patch.size);
    if (size === null || size === textRole.defaultSize) delete nextRole.size;
    else nextRole.size = size;
  }
  if (Object.hasOwn(patch, "color")) {
    const color = normalizeTextColor(patch.color);
    if (color === null) delete nextRole.color;
    else nextRole.color = color;
  }
  const stored = viewEntry[roleKey];
  const written = Object.keys(nextRole).length === 0 ? undefined : nextRole;
  if (stored === undefined ? written === undefined : isRecord(stored) && written !== undefined && sameEntry(written, stored)) return typography;

  const nextView: Record<string, unknown> = { ...viewEntry };
  if (written === undefined) delete nextView[roleKey];
  else nextView[roleKey] = written;
  const next: Typography = { ...typography };
  if (Object.keys(nextView).length === 0) delete next[viewKey];
  else next[viewKey] = nextView;
  return next;
}

/** The typography without the view's entry; the input itself when it has none or the view is unknown. */
export function resetViewTypography(typography: Typography | undefined, viewKey: string): Typography | undefined {
  if (!typographyView(viewKey) || !typography || !Object.hasOwn(typography, viewKey)) return typography;
  const next = { ...typography };
  delete next[viewKey];
  return next;
}

/** The stored entry of one view, the value `resolveTypographyEntry` reads. */
export function typographyEntry(titleBlock: TitleBlock | null | undefined, viewKey: string): unknown {
  const typography = titleBlock?.typography;
  return isRecord(typography) ? typography[viewKey] : undefined;
}

/** Every role of the view as it applies, from the view's stored entry; null for an unknown view. */
export function resolveTypographyEntry(viewKey: TypographyViewKey, entry: unknown): ResolvedTypography;
export function resolveTypographyEntry(viewKey: string, entry: unknown): ResolvedTypography | null;
export function resolveTypographyEntry(viewKey: string, entry: unknown): ResolvedTypography | null {
  const view = typographyView(viewKey);
  if (!view) return null;
  const stored = entryOf(entry);
  const resolved: Record<string, ResolvedTextRole> = {};
  for (const textRole of view.roles) {
    const roleEntry = entryOf(stored[textRole.key]);
    const size = normalizeRoleSize(textRole, roleEntry.size) ?? textRole.defaultSize;
    const color = normalizeTextColor(roleEntry.color);
    resolved[textRole.key] = { size, color, scale: size / textRole.defaultSize, isDefault: size === textRole.defaultSize && color === null };
  }
  return resolved;
}

/** Every role of the view as it applies in this title block; null for an unknown view. */
export function resolveViewTypography(titleBlock: TitleBlock | null | undefined, viewKey: TypographyViewKey): ResolvedTypography;
export function resolveViewTypography(titleBlock: TitleBlock | null | undefined, viewKey: string): ResolvedTypography | null;
export function resolveViewTypography(titleBlock: TitleBlock | null | undefined, viewKey: string): ResolvedTypography | null {
  return resolveTypographyEntry(viewKey, typographyEntry(titleBlock, viewKey));
}

/** Whether every role resolves to its default (nothing to reset). */
export function isTypographyAtDefault(resolved: ResolvedTypography): boolean {
  return Object.values(resolved).every((entry) => entry.isDefault);
}
