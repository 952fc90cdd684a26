// Stored values of commissioning records with their Italian labels and tones. Stored values never
// change with the language; views translate the labels when they show them.
import { markForTranslation } from "../../i18n";
import type { VocabularyEntry } from "../vocabulary";

export const DEVICE_STATUSES: readonly VocabularyEntry[] = [
  { value: "", label: markForTranslation("Non specificato"), tone: "none" },
  { value: "planned", label: markForTranslation("Pianificato"), tone: "neutral" },
  { value: "installed", label: markForTranslation("Installato"), tone: "progress" },
  { value: "connected", label: markForTranslation("Collegato"), tone: "progress" },
  { value: "configured", label: markForTranslation("Configurato"), tone: "progress" },
  { value: "tested", label: markForTranslation("Testato"), tone: "progress" },
  { value: "passed", label: markForTranslation("Superato"), tone: "ok" },
  { value: "issue", label: markForTranslation("Issue"), tone: "bad" },
];

/** Progress order of the status; `issue` stands outside it. */
export const STATUS_ORDER: readonly string[] = DEVICE_STATUSES.map((status) => status.value).filter((value) => value !== "issue");

export const DEVICE_STAGES = [
  { key: "install", label: markForTranslation("Installazione") },
  { key: "power", label: markForTranslation("Alimentazione") },
  { key: "config", label: markForTranslation("Configurazione") },
  { key: "verify", label: markForTranslation("Verifica funzionale") },
] as const;

export type DeviceStage = (typeof DEVICE_STAGES)[number]["key"];
export const WORK_STAGES = ["install", "power", "config"] as const satisfies readonly DeviceStage[];

export const WORK_STAGE_VALUES: readonly VocabularyEntry[] = [
  { value: "", label: markForTranslation("Da fare"), tone: "none" },
  { value: "done", label: markForTranslation("Fatto"), tone: "ok" },
  { value: "na", label: markForTranslation("Non applicabile"), tone: "neutral" },
];

export const VERIFY_STAGE_VALUES: readonly VocabularyEntry[] = [
  { value: "", label: markForTranslation("Da verificare"), tone: "none" },
  { value: "pass", label: markForTranslation("PASS"), tone: "ok" },
  { value: "fail", label: markForTranslation("FAIL"), tone: "bad" },
];

export const CABLE_STAGES = [
  { key: "installed", label: markForTranslation("Posato") },
  { key: "terminated", label: markForTranslation("Terminato") },
  { key: "labelled", label: markForTranslation("Etichettato") },
  { key: "tested", label: markForTranslation("Test PASS") },
  { key: "verified", label: markForTranslation("Verificato") },
] as const;

export type CableStage = (typeof CABLE_STAGES)[number]["key"];

export const COMMISSIONING_STATES: readonly VocabularyEntry[] = [
  { value: "not_started", label: markForTranslation("Non iniziato"), tone: "none" },
  { value: "in_progress", label: markForTranslation("In corso"), tone: "progress" },
  { value: "failed", label: markForTranslation("Fallito"), tone: "bad" },
  { value: "complete", label: markForTranslation("Completo"), tone: "ok" },
];

export type CommissioningState = "not_started" | "in_progress" | "failed" | "complete";

export const TEST_RESULTS: readonly VocabularyEntry[] = [
  { value: "pass", label: markForTranslation("PASS"), tone: "ok" },
  { value: "fail", label: markForTranslation("FAIL"), tone: "bad" },
  { value: "not_tested", label: markForTranslation("Non testato"), tone: "none" },
];

export const TEST_METHODS: readonly VocabularyEntry[] = [
  { value: "continuity", label: markForTranslation("Continuità") },
  { value: "certification", label: markForTranslation("Certificazione") },
  { value: "optical_loss", label: markForTranslation("Attenuazione ottica") },
  { value: "signal", label: markForTranslation("Verifica segnale") },
  { value: "functional", label: markForTranslation("Test funzionale") },
  { value: "other", label: markForTranslation("Altro") },
];

export const MEASUREMENT_UNITS: readonly string[] = ["dB", "dBm", "Ω", "m", "MHz", "Gbit/s", "V", "mA"];

export const ISSUE_STATUSES: readonly VocabularyEntry[] = [
  { value: "open", label: markForTranslation("Aperta"), tone: "bad" },
  { value: "in_progress", label: markForTranslation("In corso"), tone: "progress" },
  { value: "blocked", label: markForTranslation("Bloccata"), tone: "warn" },
  { value: "resolved", label: markForTranslation("Risolta"), tone: "ok" },
  { value: "closed", label: markForTranslation("Chiusa"), tone: "neutral" },
];

export const ISSUE_PRIORITIES: readonly VocabularyEntry[] = [
  { value: "low", label: markForTranslation("Bassa"), tone: "neutral" },
  { value: "normal", label: markForTranslation("Normale"), tone: "progress" },
  { value: "high", label: markForTranslation("Alta"), tone: "warn" },
  { value: "critical", label: markForTranslation("Bloccante"), tone: "bad" },
];

export const LINK_TYPES = ["device", "connection", "rack", "zone"] as const;
export const ATTACHMENT_PARENT_TYPES = ["device", "rack", "zone", "issue"] as const;

/** Largest attachment file: 25 MiB. */
export const MAX_ATTACHMENT_BYTES = 26_214_400;
