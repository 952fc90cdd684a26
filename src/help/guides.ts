// Which steps of a first-use guide a user sees.
import { GUIDE_STEPS, type HelpAreaId } from "./areas";
import type { LoadedHelpArea } from "./loader";
import type { HelpFeatureText } from "./types";

export interface GuideStep extends HelpFeatureText {
  id: string;
}

export type GuideSteps = { kind: "failed" } | { kind: "none" } | { kind: "steps"; language: string; steps: GuideStep[] };

/**
 * The guide's steps that its content has, less those whose "can:" requirements the project
 * permission test refuses (no test, outside a project: none refused). Fewer than two is no guide.
 */
export function guideSteps(guide: HelpAreaId, area: LoadedHelpArea | null, can?: (permission: string) => boolean): GuideSteps {
  if (!area) return { kind: "failed" };
  const present = (GUIDE_STEPS[guide] ?? []).filter((id) => Object.hasOwn(area.content.features, id));
  if (present.length === 0) return { kind: "failed" };
  const allowed = present.filter((id) =>
    (area.requires[id] ?? []).every((token) => !token.startsWith("can:") || !can || can(token.slice(4))),
  );
  if (allowed.length < 2) return { kind: "none" };
  return { kind: "steps", language: area.language, steps: allowed.map((id) => ({ id, ...(area.content.features[id] as HelpFeatureText) })) };
}
