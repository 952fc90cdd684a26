// The client fields the form edits and the client page shows, in order, with their labels.
import { markForTranslation, translate } from "../../i18n";
import type { Client } from "../../organizations/clients";

export type ClientTextField = Exclude<
  keyof Client,
  "id" | "organizationId" | "displayName" | "logoAssetId" | "notes" | "archivedAt" | "createdBy" | "createdAt" | "updatedAt"
>;

export const CLIENT_FIELD_LABELS: readonly (readonly [ClientTextField, string])[] = [
  ["legalName", markForTranslation("Ragione sociale")],
  ["vatNumber", markForTranslation("Partita IVA")],
  ["taxCode", markForTranslation("Codice fiscale")],
  ["email", markForTranslation("Email")],
  ["phone", markForTranslation("Telefono")],
  ["website", markForTranslation("Sito web")],
  ["contactName", markForTranslation("Referente")],
  ["contactEmail", markForTranslation("Email referente")],
  ["contactPhone", markForTranslation("Telefono referente")],
  ["addressLine1", markForTranslation("Indirizzo")],
  ["addressLine2", markForTranslation("Indirizzo (riga 2)")],
  ["postalCode", markForTranslation("CAP")],
  ["city", markForTranslation("Città")],
  ["provinceOrRegion", markForTranslation("Provincia/Regione")],
  ["country", markForTranslation("Paese")],
];

export function clientFieldLabel(label: string): string {
  // i18n-marked: the labels of CLIENT_FIELD_LABELS
  return translate(label);
}
