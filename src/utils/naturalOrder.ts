// Natural order of labels: "Zona 2" before "Zona 10", case and accents ignored (Italian collation).

const collator = new Intl.Collator("it", { sensitivity: "base" });
const RUNS = /\d+|\D+/g;
const DIGITS = /^\d/;

function compareDigitRuns(a: string, b: string): number {
  const x = a.replace(/^0+/, "");
  const y = b.replace(/^0+/, "");
  if (x.length !== y.length) return x.length - y.length;
  return x < y ? -1 : x > y ? 1 : 0;
}

/** A text split into its digit and other runs, to compare many times without splitting again. */
export function naturalKey(text: string): readonly string[] {
  return text.match(RUNS) ?? [];
}

export function compareNatural(a: string, b: string): number {
  return compareNaturalKeys(naturalKey(a), naturalKey(b));
}

export function compareNaturalKeys(left: readonly string[], right: readonly string[]): number {
  const common = Math.min(left.length, right.length);
  for (let i = 0; i < common; i += 1) {
    const x = left[i]!;
    const y = right[i]!;
    const order = DIGITS.test(x) && DIGITS.test(y) ? compareDigitRuns(x, y) : collator.compare(x, y);
    if (order !== 0) return order;
  }
  return left.length - right.length;
}
