// The record of a custom device made with the library list's quick form ("+ Nuovo dispositivo").
import { translate } from "../i18n";
import type { DeviceType } from "../model/records";
import { typeSlug } from "./typeSlug";
import { saveCustomType } from "./libraryWrites";

export interface QuickDeviceForm {
  name: string;
  width: number;
  height: number;
  color: string;
  icon?: string;
  ru: number;
  wattsMax: number;
  poeSupplyWatts: number;
  poeDrawWatts: number;
  physicalWidthMm: number;
  physicalHeightMm: number;
  physicalDepthMm: number;
}

export const QUICK_FORM_DEFAULTS: QuickDeviceForm = {
  name: "",
  width: 120,
  height: 60,
  color: "#334155",
  ru: 0,
  wattsMax: 0,
  poeSupplyWatts: 0,
  poeDrawWatts: 0,
  physicalWidthMm: 0,
  physicalHeightMm: 0,
  physicalDepthMm: 0,
};

// Kept while the page runs, so two devices made in the same millisecond differ.
let counter = 0;

const whole = (value: number, min: number) => Math.max(min, Math.round(Number.isFinite(value) ? value : min));
const positive = (value: number) => (Number.isFinite(value) && Math.round(value) > 0 ? Math.round(value) : undefined);

export function canCreateQuickDevice(form: Pick<QuickDeviceForm, "name">): boolean {
  return form.name.trim() !== "";
}

/** The custom type the form describes; `now` and `count` fix the id in tests. */
export function quickDeviceRecord(form: QuickDeviceForm, now: number = Date.now(), count?: number): DeviceType {
  const number = count ?? (counter += 1);
  const slug = typeSlug(form.name) || "device";
  const ru = whole(form.ru, 0);
  const type: DeviceType = {
    id: `custom-${slug}-${now.toString(36)}-${number}`,
    name: form.name.trim(),
    category: "custom",
    manufacturer: translate("Personalizzato"),
    partNumber: "",
    width: whole(form.width, 30),
    height: whole(form.height, 30),
    color: form.color,
    ru,
    wattsMax: whole(form.wattsMax, 0),
    ports: [{ id: "p1", label: "P1", type: "any", side: "right", offset: 0.5 }],
  };
  if (form.icon) type.icon = form.icon;
  const optional: [keyof DeviceType, number | undefined][] = [
    ["poeSupplyWatts", positive(form.poeSupplyWatts)],
    ["poeDrawWatts", positive(form.poeDrawWatts)],
    ["physicalWidthMm", positive(form.physicalWidthMm)],
    ["physicalHeightMm", ru === 0 ? positive(form.physicalHeightMm) : undefined],
    ["physicalDepthMm", ru === 0 ? positive(form.physicalDepthMm) : undefined],
  ];
  for (const [field, value] of optional) if (value !== undefined) type[field] = value;
  return type;
}

/** Stores the form's device as a custom type (its first version recorded at once); null when refused. */
export function createQuickDevice(form: QuickDeviceForm): DeviceType | null {
  if (!canCreateQuickDevice(form)) return null;
  const type = quickDeviceRecord(form);
  return saveCustomType(type) ? type : null;
}
