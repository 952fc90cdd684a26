// Cable code settings: numbering mode, local tag, classic format, triciclo block size and template,
// and the regeneration of every code. Codes change only when the action says so (or, for the local
// tag, always: the tag is part of the codes).
import { isRecord, type CodeFormatPart } from "../../model/records";
import { applyCodeRegeneration } from "../../utils/cableCodeTemplates";
import { classicSettingsOf, regenerateClassicCodes, retagLocalCodes, type CodeCatalogs } from "../../utils/cableCodes";
import { withField, withFields } from "../../utils/records";
import type { ReducerEnvironment } from "../environment";
import type { ProjectState } from "../state";
import type { HandlerTable } from "./handler";

const catalogsOf = (env: ReducerEnvironment): CodeCatalogs => ({ zones: env.zones(), floors: env.floors() });

/** The state with its new settings, and every code regenerated under them when asked. */
function withSettings(state: ProjectState, settings: Partial<ProjectState>, regenerate: unknown, env: ReducerEnvironment): ProjectState {
  const next = withFields(state, settings);
  if (regenerate !== true) return next;
  return withField(next, "connections", regenerateClassicCodes(next.connections, next.devices, classicSettingsOf(next), catalogsOf(env)));
}

const isFormatPart = (part: unknown): part is CodeFormatPart => isRecord(part) && typeof part.source === "string" && typeof part.style === "string";

export const cableCodeHandlers: HandlerTable = {
  SET_CABLE_NUMBERING_MODE: (state, { mode, regenerateExisting }, env) =>
    mode === "zone" || mode === "triciclo" ? withSettings(state, { cableNumberingMode: mode }, regenerateExisting, env) : state,
  SET_LOCAL_CABLE_TAG_ENABLED: (state, { enabled }, env) => {
    if (typeof enabled !== "boolean") return state;
    const next = withField(state, "localCableTagEnabled", enabled);
    return withField(next, "connections", retagLocalCodes(next.connections, next.devices, enabled, next.codeFormat, catalogsOf(env)));
  },
  SET_CODE_FORMAT: (state, { codeFormat, regenerateExisting }, env) => {
    if (!Array.isArray(codeFormat) || !codeFormat.every(isFormatPart)) return state;
    const format = codeFormat.map(({ source, style }) => ({ source, style }));
    const same = JSON.stringify(format) === JSON.stringify(state.codeFormat);
    return withSettings(state, same ? {} : { codeFormat: format }, regenerateExisting, env);
  },
  SET_TRICICLO_BLOCK_SIZE: (state, { size, regenerateExisting }, env) =>
    typeof size === "number" && Number.isInteger(size) && size > 0 ? withSettings(state, { tricicloBlockSize: size }, regenerateExisting, env) : state,
  SET_CABLE_CODE_TEMPLATE: (state, { template }) => withField(state, "cableCodeTemplate", isRecord(template) ? template : null),
  APPLY_CABLE_CODE_REGENERATION: (state, { plan }) => {
    const result = applyCodeRegeneration(state.connections, plan);
    return result.ok ? withField(state, "connections", result.connections) : state;
  },
};
