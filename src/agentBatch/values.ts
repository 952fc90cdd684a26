// The value rules agents read project records through, shared by the projection that shows them a
// project and by the batch checks that compare what they expected with what is there now: a value
// that fails its rule reads as null, texts are cleaned and cut, never guessed.

/** The value of an own data property; inherited and accessor properties count as absent. */
export function ownValue(target: unknown, key: string | number): unknown {
  if (typeof target !== "object" || target === null) return undefined;
  const descriptor = Object.getOwnPropertyDescriptor(target, key);
  return descriptor && "value" in descriptor ? descriptor.value : undefined;
}

const ID = /^[A-Za-z0-9_.:-]{1,64}$/;
const RANGE = 1_000_000_000;

export const idRule = (value: unknown): string | null => (typeof value === "string" && ID.test(value) ? value : null);
export const booleanRule = (value: unknown): boolean | null => (typeof value === "boolean" ? value : null);
export const numberRule = (value: unknown): number | null =>
  typeof value === "number" && Number.isFinite(value) && value >= -RANGE && value <= RANGE ? value : null;
export const integerRule = (value: unknown): number | null => {
  const number = numberRule(value);
  return number !== null && Number.isInteger(number) ? number : null;
};

function removable(unit: number, multiline: boolean): boolean {
  if (unit === 13) return true;
  if (unit < 32) return !(multiline && (unit === 10 || unit === 9));
  return (unit >= 127 && unit <= 159) || unit === 0x2028 || unit === 0x2029;
}

const isHighSurrogate = (unit: number) => unit >= 0xd800 && unit <= 0xdbff;

/** Control and separator characters dropped, cut to `max` UTF-16 units, no half pair at the end. */
export function cleanText(value: string, max: number, multiline = false): string {
  let clean = value.length <= max;
  for (let i = 0; clean && i < value.length; i += 1) {
    if (removable(value.charCodeAt(i), multiline)) clean = false;
  }
  if (clean && !(value.length > 0 && isHighSurrogate(value.charCodeAt(value.length - 1)))) return value;
  const units: string[] = [];
  for (let i = 0; i < value.length && units.length < max; i += 1) {
    const unit = value.charCodeAt(i);
    if (!removable(unit, multiline)) units.push(value[i] as string);
  }
  if (units.length > 0 && isHighSurrogate((units[units.length - 1] as string).charCodeAt(0))) units.pop();
  return units.join("");
}

/** The text fields agents read, with the length they are cut to. */
export const READ_TEXT = Object.freeze({
  label: { max: 200, multiline: false },
  route: { max: 200, multiline: false },
  notes: { max: 1000, multiline: true },
  revision: { max: 64, multiline: false },
});

export type ReadTextField = keyof typeof READ_TEXT;

/**
 * A stored text as an agent's `expect` must name it: projected as agents read it, trimmed, and
 * null when absent or empty.
 */
export function expectedText(value: unknown, field: ReadTextField): string | null {
  if (typeof value !== "string") return null;
  const { max, multiline } = READ_TEXT[field];
  const text = cleanText(value, max, multiline).trim();
  return text === "" ? null : text;
}
