import { markForTranslation, translate } from "../i18n";

export interface DeviceCategory {
  id: string;
  /** Italian list title, translated when shown. */
  title: string;
  /** Code inside catalogue part numbers ("ZNT-" code "-" number); null for custom types. */
  partNumberCode: string | null;
}

export const DEVICE_CATEGORIES: readonly DeviceCategory[] = [
  { id: "networking", title: markForTranslation("Rete"), partNumberCode: "NET" },
  { id: "av", title: markForTranslation("Audio/Video"), partNumberCode: "AV" },
  { id: "home-automation", title: markForTranslation("Home Automation"), partNumberCode: "AUT" },
  { id: "security", title: markForTranslation("Security"), partNumberCode: "SEC" },
  { id: "communications", title: markForTranslation("Comunicazioni"), partNumberCode: "COM" },
  { id: "zone", title: markForTranslation("Zone / Segnaposto"), partNumberCode: "GEN" },
  { id: "custom", title: markForTranslation("Personalizzati"), partNumberCode: null },
];

/** The list title of a category; an unknown category shows its own value. */
export function categoryTitle(category: string): string {
  const known = DEVICE_CATEGORIES.find((entry) => entry.id === category);
  // i18n-marked: the titles of DEVICE_CATEGORIES
  return known ? translate(known.title) : category;
}
