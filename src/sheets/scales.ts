// Scale models of a region: `logical` drawings are judged by the printed height of a reference
// text, `physical` ones show real dimensions as 1:n with standard denominators.
import { currentLocale, translate } from "../i18n";
import type { Rect } from "./types";

export type ScaleModel = { kind: "logical"; refTextUnits?: number } | { kind: "physical"; mmPerUnit: number };

export const STANDARD_DENOMINATORS = [1, 2, 5, 10, 20, 25, 50, 75, 100, 125, 150, 200, 250, 500, 1000, 2000, 2500, 5000, 10000] as const;

// Past 1:10000 the last decade's steps repeat ten times larger (20000, 25000, 50000, 100000 …), so
// shrinking a huge drawing always ends.
const DECADE_STEPS = [1, 2, 2.5, 5] as const;
const TOLERANCE = 1e-9;

function denominatorsFrom(start: number): Generator<number> {
  return (function* () {
    for (const d of STANDARD_DENOMINATORS) if (d >= start) yield d;
    for (let decade = 10000; ; decade *= 10) {
      for (const step of DECADE_STEPS) {
        const d = step * decade;
        if (d > 10000 && d >= start) yield d;
      }
    }
  })();
}

/** The smallest standard denominator at or above `d`. */
export function standardDenominatorAtLeast(d: number): number {
  return denominatorsFrom(d * (1 - TOLERANCE)).next().value as number;
}

/** The largest standard denominator at or below `d` (1 at least). */
export function standardDenominatorAtMost(d: number): number {
  let best = 1;
  for (const candidate of denominatorsFrom(1)) {
    if (candidate > d * (1 + TOLERANCE)) return best;
    best = candidate;
  }
  return best;
}

/** The next larger standard denominator. */
export function nextStandardDenominator(d: number): number {
  return denominatorsFrom(d * (1 + TOLERANCE) + TOLERANCE).next().value as number;
}

export function fitScale(area: Rect, content: { w: number; h: number }): number {
  return Math.min(area.w / content.w, area.h / content.h);
}

export interface ScaleChoice {
  /** Millimetres on paper per content unit. */
  scale: number;
  denominator: number | null;
}

/** The fit scale as the model uses it: a physical one rounded to a standard denominator. */
export function modelFitScale(model: ScaleModel, rawFit: number): ScaleChoice {
  if (model.kind === "physical") {
    const denominator = standardDenominatorAtLeast(model.mmPerUnit / rawFit);
    return { scale: model.mmPerUnit / denominator, denominator };
  }
  return { scale: rawFit, denominator: null };
}

/** A minimum scale as the model uses it: a physical one at a standard denominator rounded down. */
export function modelMinScale(model: ScaleModel, minScale: number): ScaleChoice {
  if (model.kind === "physical") {
    const denominator = standardDenominatorAtMost(model.mmPerUnit / minScale);
    return { scale: model.mmPerUnit / denominator, denominator };
  }
  return { scale: minScale, denominator: null };
}

/** One step smaller, when tiles must be fewer. */
export function reduceScale(model: ScaleModel, choice: ScaleChoice): ScaleChoice {
  if (model.kind === "physical") {
    const denominator = nextStandardDenominator(choice.denominator ?? model.mmPerUnit / choice.scale);
    return { scale: model.mmPerUnit / denominator, denominator };
  }
  return { scale: choice.scale * 0.9, denominator: null };
}

/** The printed height of the reference text in mm, for a logical model that has one. */
export function referenceTextMm(model: ScaleModel, scale: number): number | null {
  return model.kind === "logical" && model.refTextUnits ? model.refTextUnits * scale : null;
}

export function scaleLabel(model: ScaleModel, choice: ScaleChoice): string {
  if (model.kind === "physical") return `1:${choice.denominator}`;
  return translate("Non in scala");
}

/** A length in the interface's locale with one decimal. */
export function oneDecimal(value: number): string {
  return new Intl.NumberFormat(currentLocale, { minimumFractionDigits: 1, maximumFractionDigits: 1, useGrouping: false }).format(value);
}
