// Work stages of a cable on site. Stored values stay Italian in every language; only their labels
// are translated. The empty value means "not specified".
import { markForTranslation, translate } from "../i18n";

/** Stages set by hand; `verifyStatus` ("verificato") is set only by cable verification. */
export const STAGE_FIELDS = ["installStatus", "terminationStatus", "labelStatus", "testStatus"] as const;

export type StageField = (typeof STAGE_FIELDS)[number];

/** Marker of an effective value that differs along the cable. */
export const MIXED = "mixed";

// Stored value and its Italian label, in option order (the empty value comes first).
const STAGE_VALUES: Record<StageField, readonly (readonly [string, string])[]> = {
  installStatus: [
    ["da_posare", markForTranslation("Da posare")],
    ["posato", markForTranslation("Posato")],
  ],
  terminationStatus: [
    ["da_terminare", markForTranslation("Da terminare")],
    ["terminato", markForTranslation("Terminato")],
  ],
  labelStatus: [
    ["da_etichettare", markForTranslation("Da etichettare")],
    ["etichettato", markForTranslation("Etichettato")],
  ],
  testStatus: [
    ["da_testare", markForTranslation("Da testare")],
    ["pass", markForTranslation("PASS")],
    ["fail", markForTranslation("FAIL")],
  ],
};

export const INSTALL_STATUSES: readonly string[] = ["", ...STAGE_VALUES.installStatus.map(([value]) => value)];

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
    ...STAGE_VALUES[field].map(([value, label]) => ({ value, label: translate(label) })),
  ];
}

/** The label of a stored value: "Non specificato" for empty, "Misto" for mixed, else as stored. */
export function stageLabel(value: string | null | undefined): string {
  if (!value) return translate("Non specificato");
  if (value === MIXED) return translate("Misto");
  for (const values of Object.values(STAGE_VALUES)) {
    const found = values.find(([stored]) => stored === value);
    // i18n-marked: the labels of STAGE_VALUES
    if (found) return translate(found[1]);
  }
  return value;
}

export type StageTone = "none" | "neutral" | "ok" | "warn" | "bad";

const TONES: Record<string, StageTone> = {
  posato: "ok",
  terminato: "ok",
  etichettato: "ok",
  pass: "ok",
  da_posare: "neutral",
  da_terminare: "neutral",
  da_etichettare: "neutral",
  da_testare: "neutral",
  fail: "bad",
  [MIXED]: "warn",
};

export function stageTone(value: string | null | undefined): StageTone {
  return (value && Object.hasOwn(TONES, value) ? TONES[value] : undefined) ?? "none";
}
