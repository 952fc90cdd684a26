// A support request: its categories, fields and limits, and the check run before sending.
import { markForTranslation, translate } from "../i18n";

export const SUPPORT_CATEGORIES = ["problem", "help", "feature"] as const;
export type SupportCategory = (typeof SUPPORT_CATEGORIES)[number];

/** Italian; translated where shown. */
export const CATEGORY_LABELS: Readonly<Record<SupportCategory, string>> = {
  problem: markForTranslation("Segnalazione di un problema"),
  help: markForTranslation("Richiesta di aiuto"),
  feature: markForTranslation("Richiesta di funzionalità"),
};

export const TITLE_LIMIT = 160;
export const TEXT_LIMIT = 8000;

export type SupportField = "title" | "description" | "steps" | "expected" | "actual";

export const CATEGORY_FIELDS: Readonly<Record<SupportCategory, readonly SupportField[]>> = {
  problem: ["title", "description", "steps", "expected", "actual"],
  help: ["title", "description"],
  feature: ["title", "description"],
};

export const isSupportCategory = (value: unknown): value is SupportCategory =>
  typeof value === "string" && (SUPPORT_CATEGORIES as readonly string[]).includes(value);

export type SupportBody = { description: string; steps: string; expected: string; actual: string } | { description: string };

export interface SupportRequestInput {
  category: unknown;
  title?: string;
  description?: string;
  steps?: string;
  expected?: string;
  actual?: string;
}

export interface ValidatedRequest {
  category: SupportCategory;
  title: string;
  body: SupportBody;
}

export type ValidationErrors = Partial<Record<SupportField | "category", string>>;

export interface ValidationResult {
  ok: boolean;
  errors: ValidationErrors;
  value: ValidatedRequest | null;
}

const tooLong = (limit: number) => translate("Massimo {0} caratteri.", [limit]);

export function validateSupportRequest(input: SupportRequestInput): ValidationResult {
  const errors: ValidationErrors = {};
  const text = (key: SupportField) => (typeof input[key] === "string" ? input[key].trim() : "");
  const title = text("title");
  const description = text("description");
  if (!isSupportCategory(input.category)) errors.category = translate("Tipo di richiesta non valido.");
  if (title === "") errors.title = translate("Scrivi un titolo.");
  else if (title.length > TITLE_LIMIT) errors.title = tooLong(TITLE_LIMIT);
  if (description === "") errors.description = translate("Scrivi una descrizione.");
  for (const key of ["description", "steps", "expected", "actual"] as const) {
    if (text(key).length > TEXT_LIMIT) errors[key] = tooLong(TEXT_LIMIT);
  }
  if (Object.keys(errors).length > 0 || !isSupportCategory(input.category)) return { ok: false, errors, value: null };
  const body: SupportBody =
    input.category === "problem" ? { description, steps: text("steps"), expected: text("expected"), actual: text("actual") } : { description };
  return { ok: true, errors, value: { category: input.category, title, body } };
}
