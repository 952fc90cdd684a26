// The revision alignment wizard's steps without React: which point a pick sets, what "Ripeti ultimo
// punto" and "Ricomincia" undo, solving, the categories, which drawing the canvas shows with which
// markers, and the preview's ghosts.
import type { Point } from "../model/records";
import {
  ALIGNMENT_CATEGORIES,
  solveSimilarityTransform,
  type AlignmentCategory,
  type AlignmentUpdates,
  type SimilarityTransform,
} from "./alignment";

export type WizardStep = "select-target" | "pick-old-a" | "pick-old-b" | "pick-new-a" | "pick-new-b" | "optional-c" | "scope" | "preview";

export interface WizardState {
  step: WizardStep;
  targetId: string | null;
  a: Point | null;
  b: Point | null;
  a2: Point | null;
  b2: Point | null;
  c: Point | null;
  c2: Point | null;
  wantCheck: boolean;
  transform: SimilarityTransform | null;
  error: "old-points-too-close" | "new-points-too-close" | null;
  categories: readonly AlignmentCategory[];
}

export type WizardAction =
  | { type: "choose-target"; id: string | null }
  | { type: "start-picking" }
  | { type: "pick"; point: Point }
  | { type: "undo-point" }
  | { type: "restart" }
  | { type: "set-check"; on: boolean }
  | { type: "solve" }
  | { type: "toggle-category"; category: AlignmentCategory }
  | { type: "preview" }
  | { type: "back" };

export const WIZARD_START: WizardState = {
  step: "select-target",
  targetId: null,
  a: null,
  b: null,
  a2: null,
  b2: null,
  c: null,
  c2: null,
  wantCheck: false,
  transform: null,
  error: null,
  categories: ALIGNMENT_CATEGORIES,
};

const NO_POINTS = { a: null, b: null, a2: null, b2: null, c: null, c2: null, wantCheck: false, transform: null, error: null } as const;

/** Each picking step: the point it sets and the step after. */
const PICKS = {
  "pick-old-a": ["a", "pick-old-b"],
  "pick-old-b": ["b", "pick-new-a"],
  "pick-new-a": ["a2", "pick-new-b"],
  "pick-new-b": ["b2", "optional-c"],
} as const;

/** The point picked last before each picking step, and the step that picks it again. */
const PREVIOUS = {
  "pick-old-b": ["a", "pick-old-a"],
  "pick-new-a": ["b", "pick-old-b"],
  "pick-new-b": ["a2", "pick-new-a"],
  "optional-c": ["b2", "pick-new-b"],
} as const;

export function alignmentWizardReducer(state: WizardState, action: WizardAction): WizardState {
  switch (action.type) {
    case "choose-target":
      return state.step === "select-target" ? { ...state, targetId: action.id } : state;
    case "start-picking":
      return state.step === "select-target" && state.targetId ? { ...state, step: "pick-old-a" } : state;
    case "pick": {
      const point = { x: action.point.x, y: action.point.y };
      if (state.step in PICKS) {
        const [key, next] = PICKS[state.step as keyof typeof PICKS];
        return { ...state, [key]: point, step: next, ...(key === "b2" ? { error: null } : {}) };
      }
      if (state.step !== "optional-c" || !state.wantCheck) return state;
      // C first, then C′; later picks replace C′.
      return state.c ? { ...state, c2: point } : { ...state, c: point };
    }
    case "undo-point": {
      if (state.step === "optional-c") {
        if (state.c2) return { ...state, c2: null };
        if (state.c) return { ...state, c: null };
      }
      if (!(state.step in PREVIOUS)) return state;
      const [key, back] = PREVIOUS[state.step as keyof typeof PREVIOUS];
      return { ...state, [key]: null, step: back, error: null };
    }
    case "restart":
      return state.step === "select-target" ? state : { ...state, ...NO_POINTS, step: "pick-old-a" };
    case "set-check":
      return state.step === "optional-c" ? { ...state, wantCheck: action.on } : state;
    case "solve": {
      if (state.step !== "optional-c" || !state.a || !state.b || !state.a2 || !state.b2) return state;
      const solved = solveSimilarityTransform(state.a, state.b, state.a2, state.b2);
      return solved.ok ? { ...state, transform: solved.transform, error: null, step: "scope" } : { ...state, error: solved.reason };
    }
    case "toggle-category": {
      if (state.step !== "scope") return state;
      const on = new Set(state.categories);
      if (on.has(action.category)) on.delete(action.category);
      else on.add(action.category);
      return { ...state, categories: ALIGNMENT_CATEGORIES.filter((category) => on.has(category)) };
    }
    case "preview":
      return state.step === "scope" ? { ...state, step: "preview" } : state;
    case "back":
      return state.step === "preview" ? { ...state, step: "scope" } : state;
    default:
      return state;
  }
}

/** The check point's error is known once C and C′ are both picked. */
export function wizardCheckPoints(state: WizardState): { c: Point; c2: Point } | null {
  return state.wantCheck && state.c && state.c2 ? { c: state.c, c2: state.c2 } : null;
}

/** The drawing the canvas shows: the source while A, B or C is being picked, the target otherwise. */
export function wizardSide(state: WizardState): "old" | "new" {
  if (state.step === "select-target" || state.step === "pick-old-a" || state.step === "pick-old-b") return "old";
  if (state.step === "optional-c" && state.wantCheck && !state.c) return "old";
  return "new";
}

/** Whether a press on the canvas picks a point now. */
export function wizardPicks(state: WizardState): boolean {
  return state.step in PICKS || (state.step === "optional-c" && state.wantCheck);
}

export const MARKER_COLORS = { old: "#f59e0b", new: "#22c55e", check: "#a78bfa" } as const;

export interface WizardMarker {
  x: number;
  y: number;
  color: string;
  label: string;
}

/** The markers of the side shown. */
export function wizardMarkers(state: WizardState): WizardMarker[] {
  const old = wizardSide(state) === "old";
  const marks: [Point | null, string, string][] = old
    ? [
        [state.a, MARKER_COLORS.old, "A"],
        [state.b, MARKER_COLORS.old, "B"],
        [state.c, MARKER_COLORS.check, "C"],
      ]
    : [
        [state.a2, MARKER_COLORS.new, "A'"],
        [state.b2, MARKER_COLORS.new, "B'"],
        [state.c2, MARKER_COLORS.check, "C'"],
      ];
  return marks.flatMap(([point, color, label]) => (point ? [{ x: point.x, y: point.y, color, label }] : []));
}

export interface WizardGhosts {
  zones: Point[][];
  floors: Point[][];
  routes: Point[][];
  junctions: Point[];
  devices: Point[];
}

/** Where things land: the moved shapes, shared and cable routes, the junction points that move, and device positions. */
export function alignmentGhosts(updates: AlignmentUpdates, sourceFloorIds: ReadonlySet<string>): WizardGhosts {
  return {
    zones: updates.zoneUpdates.map((update) => update.points),
    floors: updates.floorUpdates.map((update) => update.points),
    routes: [...updates.routeUpdates.map((update) => update.points), ...updates.connectionUpdates.map((update) => update.layoutRoute)],
    junctions: updates.junctionUpdates.flatMap((update) => update.points.filter((point) => sourceFloorIds.has(point.floorId)).map((point) => ({ x: point.x, y: point.y }))),
    devices: updates.deviceUpdates.map((update) => ({ x: update.layoutX, y: update.layoutY })),
  };
}

/** What the preview says will move, per category (routes: shared routes plus cables). */
export function alignmentUpdateCounts(updates: AlignmentUpdates): Record<AlignmentCategory, number> {
  return {
    devices: updates.deviceUpdates.length,
    zones: updates.zoneUpdates.length,
    routes: updates.routeUpdates.length + updates.connectionUpdates.length,
    junctions: updates.junctionUpdates.length,
    floors: updates.floorUpdates.length,
  };
}
