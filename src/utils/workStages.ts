// Work stages of a cable on site. Stored values stay Italian in every language; only their labels
// are translated. The empty value means "not specified".
import { markForTranslation, translate } from "../i18n";
import type { Tone, VocabularyEntry } from "./vocabulary";

/** Stages set by hand; `verifyStatus` ("verificato") is set only by cable verification. */
export const STAGE_FIELDS = ["installStatus", "terminationStatus", "labelStatus", "testStatus"] as const;

export type StageField = (typeof STAGE_FIELDS)[number];

/** Marker of an effective value that differs along the cable. */
export const MIXED = "mixed";

// Stored values with their Italian labels and chip tones, in option order (the empty value comes first).
const STAGE_VALUES: Record<StageField, readonly VocabularyEntry[]> = {
  installStatus: [
    { value: "da_posare", label: markForTranslation("Da posare"), tone: "neutral" },
    { value: "posato", label: markForTranslation("Posato"), tone: "ok" },
  ],
  terminationStatus: [
    { value: "da_terminare", label: markForTranslation("Da terminare"), tone: "neutral" },
    { value: "terminato", label: markForTranslation("Terminato"), tone: "ok" },
  ],
  labelStatus: [
    { value: "da_etichettare", label: markForTranslation("Da etichettare"), tone: "neutral" },
    { value: "etichettato", label: markForTranslation("Etichettato"), tone: "ok" },
  ],
  testStatus: [
    { value: "da_testare", label: markForTranslation("Da testare"), tone: "neutral" },
    { value: "pass", label: markForTranslation("PASS"), tone: "ok" },
    { value: "fail", label: markForTranslation("FAIL"), tone: "bad" },
  ],
};

// Every stored value of every stage: the values differ between stages.
const STAGE_ENTRIES = new Map(Object.values(STAGE_VALUES).flatMap((values) => values.map((entry) => [entry.value, entry] as const)));

export const INSTALL_STATUSES: readonly string[] = ["", ...STAGE_VALUES.installStatus.map(({ value }) => value)];

export function isInstallStatus(value: unknown): value is string {
  return typeof value === "string" && INSTALL_STATUSES.includes(value);
}

export interface StageOption {
  value: string;
  label: string;
}

/** The values a stage field offers, the empty value first, with their labels. */
export function stageOptions(field: StageField): StageOption[] {
  return [
    { value: "", label: translate("Non specificato") },
    // i18n-marked: the labels of STAGE_VALUES
    ...STAGE_VALUES[field].map(({ value, label }) => ({ value, label: translate(label) })),
  ];
}

/** The label of a stored value: "Non specificato" for empty, "Misto" for mixed, else as stored. */
export function stageLabel(value: string | null | undefined): string {
  if (!value) return translate("Non specificato");
  if (value === MIXED) return translate("Misto");
  const found = STAGE_ENTRIES.get(value);
  // i18n-marked: the labels of STAGE_VALUES
  return found ? translate(found.label) : value;
}

/** The label as the Italian vocabulary writes it, untranslated (proposal summaries are stored so). */
export function storedStageLabel(value: string | null | undefined): string {
  if (!value) return "Non specificato";
  return STAGE_ENTRIES.get(value)?.label ?? value;
}

export type StageTone = Tone;

export function stageTone(value: string | null | undefined): StageTone {
  if (value === MIXED) return "warn";
  return (value ? STAGE_ENTRIES.get(value)?.tone : undefined) ?? "none";
}
