// Cable codes made from a template: chosen tokens joined by a separator, with an optional sequence
// number; the code of new cables in template mode, and the regeneration plan that renames every
// cable or none. Problems come back as error lists, never thrown.
import { markForTranslation, translate } from "../i18n";
import { DEFAULT_TRICICLO_BLOCK_SIZE, defaultCodeFormat } from "../model/bundle";
import type { Floor, PhysicalCableType, Zone } from "../model/catalogRecords";
import { isRecord, storedText, type CableCodeTemplate, type Connection, type Device } from "../model/records";
import { classicSettingsOf, devicesByIdOf, findCodeZone, regenerateClassicCodes, type ClassicCodeSettings } from "./cableCodes";
import { mapList } from "./records";

export const CODE_TOKENS = {
  TYPE: markForTranslation("Tipo cavo"),
  SRC_ZONE: markForTranslation("Zona partenza"),
  DST_ZONE: markForTranslation("Zona arrivo"),
  SRC_DEVICE: markForTranslation("Dispositivo partenza"),
  DST_DEVICE: markForTranslation("Dispositivo arrivo"),
  N: markForTranslation("Progressivo"),
} as const;

export type CodeToken = keyof typeof CODE_TOKENS;

export const CODE_SEPARATORS: readonly string[] = ["-", "_", "/", ".", ""];

const isToken = (token: unknown): token is CodeToken => typeof token === "string" && Object.hasOwn(CODE_TOKENS, token);

export function tokenLabel(token: string): string {
  // i18n-marked: the labels of CODE_TOKENS
  return isToken(token) ? translate(CODE_TOKENS[token]) : token;
}

/** What the dialog starts a new template from. */
export function defaultCodeTemplate(): CableCodeTemplate {
  return { tokens: ["SRC_ZONE", "TYPE", "N"], separator: "-", pad: 2 };
}

export type TemplateErrorCode = "empty-template" | "unknown-token" | "duplicate-token" | "bad-separator" | "missing-token-value" | "duplicate-code";

export interface TemplateError {
  code: TemplateErrorCode;
  token?: string;
  value?: string;
  message: string;
}

export function validateCodeTemplate(template: unknown): { ok: boolean; errors: TemplateError[] } {
  const tokens: unknown[] = isRecord(template) && Array.isArray(template.tokens) ? template.tokens : [];
  if (tokens.length === 0) return { ok: false, errors: [{ code: "empty-template", message: translate("La sigla deve contenere almeno un componente.") }] };
  const errors: TemplateError[] = [];
  for (const token of tokens) {
    if (!isToken(token)) errors.push({ code: "unknown-token", token: String(token), message: translate("Componente non riconosciuto: \"{0}\".", [String(token)]) });
  }
  const reported = new Set<unknown>();
  tokens.forEach((token, index) => {
    if (reported.has(token) || tokens.indexOf(token) === index) return;
    reported.add(token);
    errors.push({ code: "duplicate-token", token: String(token), message: translate("\"{0}\" è usato più di una volta.", [tokenLabel(String(token))]) });
  });
  const separator = isRecord(template) ? template.separator : undefined;
  if (separator !== undefined && separator !== null && !CODE_SEPARATORS.includes(separator as string)) {
    errors.push({ code: "bad-separator", message: translate("Separatore non supportato: \"{0}\".", [storedText(separator)]) });
  }
  return { ok: errors.length === 0, errors };
}

/** The records a template reads its token values from. */
export interface CodeContext {
  cableType?: { code?: unknown } | null;
  sourceZone?: { code?: unknown } | null;
  destZone?: { code?: unknown } | null;
  sourceDevice?: { uniqueCode?: unknown } | null;
  destDevice?: { uniqueCode?: unknown } | null;
}

const upper = (value: unknown) => (typeof value === "string" ? value.trim().toUpperCase() : "");

function tokenValues(context: CodeContext): Record<Exclude<CodeToken, "N">, string> {
  return {
    TYPE: upper(context.cableType?.code),
    SRC_ZONE: upper(context.sourceZone?.code),
    DST_ZONE: upper(context.destZone?.code),
    SRC_DEVICE: upper(context.sourceDevice?.uniqueCode),
    DST_DEVICE: upper(context.destDevice?.uniqueCode),
  };
}

const separatorOf = (template: CableCodeTemplate) => (typeof template.separator === "string" ? template.separator : "-");
const padOf = (template: CableCodeTemplate) => (typeof template.pad === "number" && Number.isFinite(template.pad) ? Math.max(0, template.pad) : 2);

function render(template: CableCodeTemplate, values: Record<string, string>, number: number | null): string {
  return template.tokens
    .map((token) => (token === "N" ? (number === null ? "" : String(number).padStart(padOf(template), "0")) : (values[token] ?? "")))
    .join(separatorOf(template));
}

/** The text before and after the sequence number in this rendering's codes. */
function sequenceSplit(template: CableCodeTemplate, values: Record<string, string>): { head: string; tail: string } {
  const separator = separatorOf(template);
  const at = template.tokens.indexOf("N");
  const before = template.tokens.slice(0, at).map((token) => values[token] ?? "");
  const after = template.tokens.slice(at + 1).map((token) => values[token] ?? "");
  return { head: before.length > 0 ? before.join(separator) + separator : "", tail: after.length > 0 ? separator + after.join(separator) : "" };
}

const DIGIT = /\d/;

/**
 * Codes taken while a batch is coded with one template, with the highest sequence number of every
 * head and tail the template can write, kept as codes join: no rescan of the codes per cable.
 */
class TakenCodes {
  readonly codes: Set<string>;
  // head → tail → highest number between them.
  private readonly highest = new Map<string, Map<string, number>>();
  private readonly separator: string;
  private readonly numbered: boolean;
  private readonly numberFirst: boolean;
  private readonly numberLast: boolean;

  constructor(template: CableCodeTemplate, codes: Iterable<string>) {
    const at = template.tokens.indexOf("N");
    this.separator = separatorOf(template);
    this.numbered = at >= 0;
    this.numberFirst = at === 0;
    this.numberLast = at === template.tokens.length - 1;
    this.codes = new Set<string>();
    for (const code of codes) this.add(code);
  }

  add(code: string): void {
    if (this.codes.has(code)) return;
    this.codes.add(code);
    if (!this.numbered || typeof code !== "string") return;
    const separator = this.separator;
    // Every split into head, digits and tail that this template's head and tail could match.
    for (let start = 0; start < code.length; start += 1) {
      if (!DIGIT.test(code[start]!) || (this.numberFirst ? start !== 0 : start < separator.length || !code.startsWith(separator, start - separator.length))) continue;
      for (let end = start + 1; end <= code.length && DIGIT.test(code[end - 1]!); end += 1) {
        if (this.numberLast ? end !== code.length : !code.startsWith(separator, end)) continue;
        const head = code.slice(0, start);
        let tails = this.highest.get(head);
        if (!tails) this.highest.set(head, (tails = new Map<string, number>()));
        const tail = code.slice(end);
        tails.set(tail, Math.max(tails.get(tail) ?? 0, Number.parseInt(code.slice(start, end), 10)));
      }
    }
  }

  highestBetween(head: string, tail: string): number {
    return this.highest.get(head)?.get(tail) ?? 0;
  }
}

/** Largest sequence number among the codes that differ from this rendering only in it, plus 1. */
function nextSequence(template: CableCodeTemplate, values: Record<string, string>, existing: ReadonlySet<string> | TakenCodes): number {
  const { head, tail } = sequenceSplit(template, values);
  if (existing instanceof TakenCodes) return existing.highestBetween(head, tail) + 1;
  let highest = 0;
  for (const code of existing) {
    if (typeof code !== "string" || code.length <= head.length + tail.length || !code.startsWith(head) || !code.endsWith(tail)) continue;
    const middle = code.slice(head.length, code.length - tail.length);
    if (/^\d+$/.test(middle)) highest = Math.max(highest, Number.parseInt(middle, 10));
  }
  return highest + 1;
}

export type TemplateCodeResult =
  | { ok: true; code: string; progressive: number | null; series: string; tokenValues: Record<string, string> }
  | { ok: false; errors: TemplateError[] };

export function generateTemplateCode({ template, context, existingCodes }: { template: unknown; context: CodeContext; existingCodes: Iterable<string> }): TemplateCodeResult {
  return templateCode(template, context, existingCodes instanceof Set ? (existingCodes as ReadonlySet<string>) : new Set(existingCodes));
}

function templateCode(template: unknown, context: CodeContext, taken: ReadonlySet<string> | TakenCodes): TemplateCodeResult {
  const validation = validateCodeTemplate(template);
  if (!validation.ok) return { ok: false, errors: validation.errors };
  const valid = template as CableCodeTemplate;
  const values = tokenValues(context);
  const missing: TemplateError[] = valid.tokens
    .filter((token): token is Exclude<CodeToken, "N"> => token !== "N" && values[token as Exclude<CodeToken, "N">] === "")
    .map((token) => ({
      code: "missing-token-value",
      token,
      message: translate("Manca il codice per \"{0}\". Impostalo, oppure togli quel componente dalla sigla.", [tokenLabel(token)]),
    }));
  if (missing.length > 0) return { ok: false, errors: missing };
  const existing = taken instanceof TakenCodes ? taken.codes : taken;
  const series = valid.tokens.filter((token) => token !== "N").map((token) => values[token as Exclude<CodeToken, "N">]).join(separatorOf(valid));
  if (valid.tokens.includes("N")) {
    const progressive = nextSequence(valid, values, taken);
    const code = render(valid, values, progressive);
    if (existing.has(code)) return { ok: false, errors: [{ code: "duplicate-code", value: code, message: code }] };
    return { ok: true, code, progressive, series, tokenValues: values };
  }
  const code = render(valid, values, null);
  if (existing.has(code)) {
    const message = translate("La sigla \"{0}\" esiste già. Aggiungi il progressivo alla sigla, oppure distingui i componenti (zona, dispositivo, tipo).", [code]);
    return { ok: false, errors: [{ code: "duplicate-code", value: code, message }] };
  }
  return { ok: true, code, progressive: null, series, tokenValues: values };
}

const SAMPLE_CONTEXT: CodeContext = {
  cableType: { code: "LAN" },
  sourceZone: { code: "CTR" },
  destZone: { code: "TEC" },
  sourceDevice: { uniqueCode: "CAM01" },
  destDevice: { uniqueCode: "SW01" },
};

/** The template's code for sample values, after three existing numbers (the default shows CTR-LAN-04). */
export function previewTemplateCode(template: unknown): TemplateCodeResult {
  const validation = validateCodeTemplate(template);
  if (!validation.ok) return { ok: false, errors: validation.errors };
  const valid = template as CableCodeTemplate;
  const values = tokenValues(SAMPLE_CONTEXT);
  const existingCodes = valid.tokens.includes("N") ? [1, 2, 3].map((number) => render(valid, values, number)) : [];
  return generateTemplateCode({ template: valid, context: SAMPLE_CONTEXT, existingCodes });
}

export interface CodeLookups {
  devices: readonly Device[];
  zonesCatalog: readonly Zone[];
  cableTypes: readonly PhysicalCableType[];
}

const devicesIndex = new WeakMap<readonly Device[], Map<string, Device>>();

function deviceById(devices: readonly Device[], id: unknown): Device | null {
  if (typeof id !== "string") return null;
  let byId = devicesIndex.get(devices);
  if (!byId) devicesIndex.set(devices, (byId = devicesByIdOf(devices)));
  return byId.get(id) ?? null;
}

const zoneText = (value: unknown) => (typeof value === "string" ? value : "");

/** The records a cable's code is made from: its physical cable type, its zones and devices. */
export function cableCodeContext(connection: Connection, { devices, zonesCatalog, cableTypes }: CodeLookups): Required<CodeContext> {
  const ownType = cableTypes.find((type) => isRecord(type) && type.id === connection.physicalCableTypeId && connection.physicalCableTypeId != null);
  const signal = typeof connection.type === "string" && connection.type !== "" ? connection.type : null;
  const cableType = ownType ?? (signal === null ? null : { code: signal });
  if (connection.spare === true) {
    return {
      cableType,
      sourceZone: findCodeZone(zonesCatalog, zoneText(connection.fromZone), connection.fromZoneId as string | null) ?? null,
      destZone: findCodeZone(zonesCatalog, zoneText(connection.toZone), connection.toZoneId as string | null) ?? null,
      sourceDevice: null,
      destDevice: null,
    };
  }
  const sourceDevice = deviceById(devices, connection.fromDeviceId);
  const destDevice = deviceById(devices, connection.toDeviceId);
  const zoneOf = (device: Device | null) => (device ? (findCodeZone(zonesCatalog, zoneText(device.zone), device.zoneId) ?? null) : null);
  return { cableType, sourceZone: zoneOf(sourceDevice), destZone: zoneOf(destDevice), sourceDevice, destDevice };
}

export type NewCableCodeResult =
  | { ok: true; code: string; progressive: number | null; series: string }
  | { ok: false; reason: string; token?: string; collisionCode?: string; message: string; errors: TemplateError[] };

/** The code of one new cable in template mode, or why the cable cannot be created. */
export function codeForNewConnection({
  template,
  connection,
  existingCodes,
  ...lookups
}: CodeLookups & { template: unknown; connection: Connection; existingCodes: Iterable<string> }): NewCableCodeResult {
  return newConnectionCode(template, connection, lookups, existingCodes instanceof Set ? (existingCodes as ReadonlySet<string>) : new Set(existingCodes));
}

function newConnectionCode(template: unknown, connection: Connection, lookups: CodeLookups, taken: ReadonlySet<string> | TakenCodes): NewCableCodeResult {
  const result = templateCode(template, cableCodeContext(connection, lookups), taken);
  if (result.ok) return { ok: true, code: result.code, progressive: result.progressive, series: result.series };
  const first = result.errors[0];
  const reason = first?.code ?? "invalid-template";
  let message: string;
  if (reason === "duplicate-code") message = translate("Impossibile creare il cavo: la sigla \"{0}\" è già utilizzata.", [first?.value ?? ""]);
  else if (reason === "missing-token-value" && first?.token === "TYPE") message = translate("Impossibile creare il cavo: manca il codice del tipo di cavo.");
  else if (reason === "missing-token-value") message = translate("Impossibile creare il cavo: manca il codice per \"{0}\".", [tokenLabel(first?.token ?? "")]);
  else message = translate("Impossibile creare il cavo: il formato sigla non è valido.");
  return { ok: false, reason, token: first?.token, collisionCode: reason === "duplicate-code" ? first?.value : undefined, message, errors: result.errors };
}

/** Every non-empty code of the project. */
export function existingCodesOf(connections: readonly Connection[]): Set<string> {
  const codes = new Set<string>();
  for (const connection of connections) if (typeof connection.code === "string" && connection.code !== "") codes.add(connection.code);
  return codes;
}

/** The taken codes of a batch: indexed for a valid template, as a plain set otherwise (every cable then fails alike). */
function batchCodes(template: unknown, codes: Iterable<string>): Set<string> | TakenCodes {
  return validateCodeTemplate(template).ok ? new TakenCodes(template as CableCodeTemplate, codes) : new Set(codes);
}

/**
 * Codes for cables created together, in order, each joining the existing codes before the next:
 * the first failure stops the batch and is the answer.
 */
export function codesForNewCables(
  template: unknown,
  cables: readonly Connection[],
  { existingCodes, ...lookups }: CodeLookups & { existingCodes: Iterable<string> },
): { ok: true; codes: string[] } | Extract<NewCableCodeResult, { ok: false }> {
  // One cable scans the codes once; more share an index built once.
  const taken = cables.length > 1 ? batchCodes(template, existingCodes) : new Set(existingCodes);
  const codes: string[] = [];
  for (const connection of cables) {
    const result = newConnectionCode(template, connection, lookups, taken);
    if (!result.ok) return result;
    taken.add(result.code);
    codes.push(result.code);
  }
  return { ok: true, codes };
}

// Regeneration.

export interface CodeProposal {
  connectionId: string;
  oldCode: string;
  newCode: string;
}

export interface CodeRegenerationPlan {
  ok: boolean;
  proposals: CodeProposal[];
  changed: CodeProposal[];
  unchanged: CodeProposal[];
  missing: { connectionId: string; oldCode: string; errors: TemplateError[] }[];
  collisions: { connectionId: string; oldCode: string; value: string; message: string }[];
  examples: { oldCode: string; newCode: string }[];
  usesProgressive: boolean;
}

export interface CodeSettingsInput {
  cableCodeTemplate?: CableCodeTemplate | null;
  cableNumberingMode?: ClassicCodeSettings["mode"];
  localCableTagEnabled?: boolean;
  codeFormat?: ClassicCodeSettings["codeFormat"];
  tricicloBlockSize?: number;
}

const EXAMPLE_COUNT = 5;
const codeText = (connection: Connection) => (typeof connection.code === "string" ? connection.code : "");

export function planCodeRegeneration({
  connections,
  devices,
  zonesCatalog,
  floorsCatalog,
  cableTypes,
  settings,
}: CodeLookups & { connections: readonly Connection[]; floorsCatalog: readonly Floor[]; settings: CodeSettingsInput }): CodeRegenerationPlan {
  const template = isRecord(settings.cableCodeTemplate) ? settings.cableCodeTemplate : null;
  const proposals: CodeProposal[] = [];
  const missing: CodeRegenerationPlan["missing"] = [];
  const collisions: CodeRegenerationPlan["collisions"] = [];
  if (template) {
    const proposed = batchCodes(template, []);
    for (const connection of connections) {
      const oldCode = codeText(connection);
      const result = templateCode(template, cableCodeContext(connection, { devices, zonesCatalog, cableTypes }), proposed);
      if (result.ok) {
        proposals.push({ connectionId: connection.id, oldCode, newCode: result.code });
        proposed.add(result.code);
        continue;
      }
      const duplicate = result.errors.find((error) => error.code === "duplicate-code");
      if (duplicate) collisions.push({ connectionId: connection.id, oldCode, value: duplicate.value ?? "", message: duplicate.message });
      else missing.push({ connectionId: connection.id, oldCode, errors: result.errors });
    }
  } else {
    const classic = classicSettingsOf({
      cableNumberingMode: settings.cableNumberingMode ?? "zone",
      localCableTagEnabled: settings.localCableTagEnabled ?? true,
      codeFormat: settings.codeFormat ?? defaultCodeFormat(),
      tricicloBlockSize: settings.tricicloBlockSize ?? DEFAULT_TRICICLO_BLOCK_SIZE,
    });
    const regenerated = regenerateClassicCodes(connections, devices, classic, { zones: zonesCatalog, floors: floorsCatalog });
    connections.forEach((connection, i) => proposals.push({ connectionId: connection.id, oldCode: codeText(connection), newCode: codeText(regenerated[i]!) }));
  }
  const changed = proposals.filter((proposal) => proposal.newCode !== proposal.oldCode);
  return {
    ok: missing.length === 0 && collisions.length === 0,
    proposals,
    changed,
    unchanged: proposals.filter((proposal) => proposal.newCode === proposal.oldCode),
    missing,
    collisions,
    examples: changed.slice(0, EXAMPLE_COUNT).map(({ oldCode, newCode }) => ({ oldCode, newCode })),
    usesProgressive: template === null || template.tokens.includes("N"),
  };
}

export type CodeRegenerationResult =
  | { ok: true; connections: readonly Connection[]; changed: number }
  | { ok: false; connections: readonly Connection[]; reason: "plan-not-applicable" };

/** Every planned code, or none when the plan cannot be applied whole. */
export function applyCodeRegeneration(connections: readonly Connection[], plan: unknown): CodeRegenerationResult {
  const proposals = isRecord(plan) && plan.ok === true && Array.isArray(plan.proposals) ? plan.proposals : null;
  if (!proposals || !proposals.every((entry) => isRecord(entry) && typeof entry.connectionId === "string" && typeof entry.newCode === "string")) {
    return { ok: false, connections, reason: "plan-not-applicable" };
  }
  const codes = new Map((proposals as CodeProposal[]).map((proposal) => [proposal.connectionId, proposal.newCode]));
  let changed = 0;
  const next = mapList(connections, (connection) => {
    const code = codes.get(connection.id);
    if (code === undefined || code === connection.code) return connection;
    changed += 1;
    return { ...connection, code };
  });
  return { ok: true, connections: next, changed };
}
