// Project templates: chosen parts of a project kept to start new ones from. A template is outside
// input (a file, another account's organisation template): it is read by own keys into fresh plain
// objects, limited like an imported project and cleaned of field work before anything uses it.
import type { Actor } from "../audit/actor";
import { cut } from "../audit/summaries";
import { limitImportedBundle } from "../backup/backupFile";
import { markForTranslation, translate, translatePlural } from "../i18n";
import { emptyProjectBundle, PROJECT_BUNDLE_KEYS, type ProjectBundle } from "../model/bundle";
import { auditEventId } from "../model/ids";
import { isRecord, type AnyRecord } from "../model/records";
import type { OrganizationDefaults } from "../organizations/defaults";

export const TEMPLATE_FORMAT = "zunta-project-template";
export const TEMPLATE_VERSION = 1;
export const TEMPLATE_NAME_LIMIT = 120;
export const TEMPLATE_DESCRIPTION_LIMIT = 1_000;

export const TEMPLATE_SECTIONS = ["structure", "layouts", "equipment", "network", "conventions", "printAreas", "titleBlock"] as const;
export type TemplateSection = (typeof TEMPLATE_SECTIONS)[number];
export type TemplateInclude = Record<TemplateSection, boolean>;

export interface ProjectTemplate {
  format: typeof TEMPLATE_FORMAT;
  version: number;
  id: string;
  name: string;
  description: string;
  sourceName: string;
  createdAt: string;
  include: TemplateInclude;
  content: AnyRecord;
}

const SECTION_KEYS: Record<Exclude<TemplateSection, "titleBlock">, readonly string[]> = {
  structure: ["zones", "floors", "racks", "dinPanels"],
  layouts: ["drawings", "deviceLayoutZones", "deviceLayoutFloors", "deviceLayoutRoutes", "deviceLayoutJunctions", "deviceLayoutDimensions"],
  equipment: ["devices", "connections", "kitInstances", "rackAccessories", "dinPanelAccessories", "deviceTypeFallbacks"],
  network: ["vlans", "subnets"],
  conventions: ["cableNumberingMode", "codeFormat", "tricicloBlockSize", "localCableTagEnabled", "physicalCableTypes"],
  printAreas: ["captureWindows"],
};

/** The labels of the sections, in their order (translated when shown). */
export const TEMPLATE_SECTION_LABELS: Record<TemplateSection, string> = {
  structure: markForTranslation("Struttura: zone, piani, rack, quadri elettrici"),
  layouts: markForTranslation("Planimetrie e impostazione Device Layout"),
  equipment: markForTranslation("Dispositivi, cavi e kit (con i tipi dispositivo necessari)"),
  network: markForTranslation("Piano di rete: VLAN e subnet"),
  conventions: markForTranslation("Convenzioni: numerazione e formato codici cavo, tipi di cavo fisico"),
  printAreas: markForTranslation("Aree di stampa dello schema"),
  titleBlock: markForTranslation("Cartiglio: campi aziendali (redatto da, logo, scala)"),
};

/** What a template never holds, as the save dialog lists it (translated when shown). */
export const NEVER_INCLUDED = [
  markForTranslation("Cronologia attività (audit) e revisioni"),
  markForTranslation("Ciclo di vita: il nuovo progetto parte in Bozza"),
  markForTranslation("Issue / punch list"),
  markForTranslation("Allegati (metadati e file)"),
  markForTranslation("Stato di commissioning di dispositivi e cavi, test e verifiche"),
  markForTranslation("Valori di rete osservati in campo (IP osservati)"),
  markForTranslation("Collegamento cloud, proprietario, organizzazione"),
  markForTranslation("Campi di cantiere del cartiglio (nome progetto, cliente, luogo, data, revisione, n. disegno, logo cliente)"),
] as const;

const SITE_FIELDS = ["projectName", "client", "location", "date", "revision", "drawingNumber", "orderNumber", "cadFile", "revisionNote"] as const;
// The customer's logo is a site field whether it is kept inline or as a cloud file.
const CUSTOMER_LOGO_FIELDS = ["customerLogoDataUrl", "customerLogoFileId"] as const;
const DEVICE_FIELD_WORK = ["commissioning", "commissioningStatus", "fieldData"] as const;
const CABLE_FIELD_WORK = ["installStatus", "terminationStatus", "labelStatus", "verifyStatus", "verifiedAt", "verifiedBy", "testStatus", "testRecords"] as const;

export function allSections(): TemplateInclude {
  return Object.fromEntries(TEMPLATE_SECTIONS.map((key) => [key, true])) as TemplateInclude;
}

/** Sets an own property even for `__proto__`: outside keys stay plain data. */
function put(target: AnyRecord, key: string, value: unknown): void {
  Object.defineProperty(target, key, { value, enumerable: true, writable: true, configurable: true });
}

/** A deep copy of JSON-like data into fresh plain objects and lists (functions and the like dropped). */
export function plainCopy(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(plainCopy);
  if (isRecord(value)) {
    const out: AnyRecord = {};
    for (const key of Object.keys(value)) {
      const item = value[key];
      if (item !== undefined && typeof item !== "function") put(out, key, plainCopy(item));
    }
    return out;
  }
  return value;
}

/** A copy of the record without `fields`; the record itself when it has none of them. */
function without(record: AnyRecord, fields: readonly string[]): AnyRecord {
  if (!fields.some((field) => Object.hasOwn(record, field))) return record;
  const out: AnyRecord = {};
  for (const key of Object.keys(record)) if (!fields.includes(key)) put(out, key, record[key]);
  return out;
}

function cleanSegments(segments: unknown): unknown {
  if (!Array.isArray(segments)) return segments;
  const kept: unknown[] = [];
  for (const segment of segments as unknown[]) {
    if (!isRecord(segment)) continue;
    const overrides = isRecord(segment.overrides) ? without(segment.overrides, ["installStatus"]) : {};
    // A segment exists for its overrides: one left with none is the cable itself.
    if (Object.keys(overrides).length === 0) continue;
    const copy = without(segment, ["overrides"]);
    const next: AnyRecord = copy === segment ? { ...segment } : copy;
    put(next, "overrides", overrides);
    kept.push(next);
  }
  return kept;
}

function cleanCable(cable: unknown): unknown {
  if (!isRecord(cable)) return cable;
  const copy: AnyRecord = {};
  for (const key of Object.keys(cable)) if (!(CABLE_FIELD_WORK as readonly string[]).includes(key)) put(copy, key, cable[key]);
  if (Object.hasOwn(copy, "segments")) put(copy, "segments", cleanSegments(copy.segments));
  if (Array.isArray(copy.toEndpoints)) {
    const ends = (copy.toEndpoints as unknown[]).map((end) => {
      if (!isRecord(end) || !Object.hasOwn(end, "segments")) return end;
      const next: AnyRecord = { ...end };
      put(next, "segments", cleanSegments(end.segments));
      return next;
    });
    put(copy, "toEndpoints", ends);
  }
  return copy;
}

function cleanInterface(record: unknown): unknown {
  if (!isRecord(record)) return record;
  const next = without(record, ["observedIp", "updatedAt", "updatedBy"]);
  const copy: AnyRecord = {};
  for (const key of Object.keys(next)) put(copy, key, next[key]);
  put(copy, "observedIp", "");
  return copy;
}

const mapIfList = (value: unknown, change: (item: unknown) => unknown): unknown => (Array.isArray(value) ? value.map(change) : value);

/** Field work removed: commissioning of devices, work stages and tests of cables, observed addresses. */
export function cleanTemplateContent(content: AnyRecord): AnyRecord {
  const out: AnyRecord = {};
  for (const key of Object.keys(content)) put(out, key, content[key]);
  if (Object.hasOwn(out, "devices")) put(out, "devices", mapIfList(out.devices, (device) => (isRecord(device) ? without(device, DEVICE_FIELD_WORK) : device)));
  if (Object.hasOwn(out, "connections")) put(out, "connections", mapIfList(out.connections, cleanCable));
  if (Object.hasOwn(out, "networkInterfaces")) put(out, "networkInterfaces", mapIfList(out.networkInterfaces, cleanInterface));
  return out;
}

function templateTitleBlock(source: unknown): AnyRecord {
  const block = (plainCopy(isRecord(source) ? source : {}) as AnyRecord) ?? {};
  for (const field of SITE_FIELDS) if (Object.hasOwn(block, field)) put(block, field, "");
  for (const field of CUSTOMER_LOGO_FIELDS) if (Object.hasOwn(block, field)) put(block, field, null);
  return block;
}

const limited = (value: unknown, limit: number): string => Array.from(typeof value === "string" ? value.trim() : "").slice(0, limit).join("");

/** The template of a project document with the chosen sections. */
export function buildProjectTemplate(
  document: ProjectBundle | AnyRecord,
  id: string,
  name: string,
  description: string,
  include: Partial<TemplateInclude>,
  sourceName: string,
  time: Date = new Date(),
): ProjectTemplate {
  const source = document as AnyRecord;
  const chosen = Object.fromEntries(TEMPLATE_SECTIONS.map((key) => [key, include[key] === true])) as TemplateInclude;
  const content: AnyRecord = {};
  const copyKey = (key: string) => {
    if (Object.hasOwn(source, key) && source[key] !== undefined) put(content, key, plainCopy(source[key]));
  };
  for (const section of TEMPLATE_SECTIONS) {
    if (!chosen[section]) continue;
    if (section === "titleBlock") {
      if (isRecord(source.titleBlock)) put(content, "titleBlock", templateTitleBlock(source.titleBlock));
      continue;
    }
    for (const key of SECTION_KEYS[section]) copyKey(key);
    if (section === "network" && chosen.equipment) {
      for (const key of ["networkInterfaces", "switchPorts"]) {
        put(content, key, Array.isArray(source[key]) ? plainCopy(source[key]) : []);
      }
    }
  }
  return {
    format: TEMPLATE_FORMAT,
    version: TEMPLATE_VERSION,
    id,
    name: limited(name, TEMPLATE_NAME_LIMIT) || translate("Modello di progetto"),
    description: limited(description, TEMPLATE_DESCRIPTION_LIMIT),
    sourceName: limited(sourceName, TEMPLATE_NAME_LIMIT),
    createdAt: time.toISOString(),
    include: chosen,
    content: cleanTemplateContent(content),
  };
}

export class TemplateError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "TemplateError";
  }
}

/** The template a value stands for, limited and cleaned; a `TemplateError` with the user's words otherwise. */
export function checkProjectTemplate(value: unknown): ProjectTemplate {
  if (!isRecord(value) || value.format !== TEMPLATE_FORMAT) throw new TemplateError(translate("Non è un modello di progetto Zunta."));
  const version = value.version;
  if (typeof version !== "number" || !Number.isInteger(version) || version < 1) throw new TemplateError(translate("Modello non valido: versione mancante."));
  if (version > TEMPLATE_VERSION) throw new TemplateError(translate("Modello creato da una versione più recente di Zunta: aggiorna l’app per usarlo."));
  if (!isRecord(value.content)) throw new TemplateError(translate("Modello non valido: contenuto mancante."));
  const include = isRecord(value.include) ? value.include : {};
  const content = cleanTemplateContent(limitImportedBundle(plainCopy(value.content) as AnyRecord));
  return {
    format: TEMPLATE_FORMAT,
    version,
    id: typeof value.id === "string" ? value.id : "",
    name: limited(value.name, TEMPLATE_NAME_LIMIT) || translate("Modello di progetto"),
    description: limited(value.description, TEMPLATE_DESCRIPTION_LIMIT),
    sourceName: limited(value.sourceName, TEMPLATE_NAME_LIMIT),
    createdAt: typeof value.createdAt === "string" ? value.createdAt : "",
    include: Object.fromEntries(TEMPLATE_SECTIONS.map((key) => [key, include[key] === true])) as TemplateInclude,
    content,
  };
}

/** The choice "Progetto vuoto": no content, and no audit event for it. */
export function emptyTemplate(): ProjectTemplate {
  return {
    format: TEMPLATE_FORMAT,
    version: TEMPLATE_VERSION,
    id: "",
    name: "Progetto vuoto",
    description: "",
    sourceName: "",
    createdAt: "",
    include: allSections(),
    content: {},
  };
}

export interface InstantiateOptions {
  /** The empty choice leaves the audit log empty. */
  empty?: boolean;
  /** Part of the event id; the time in base 36 by default. */
  seed?: string;
}

/** A new project's document from a template, with the organisation's defaults where the template is silent. */
export function instantiateTemplate(
  template: ProjectTemplate,
  name: string,
  time: Date,
  actor: Actor,
  defaults: OrganizationDefaults | null = null,
  options: InstantiateOptions = {},
): ProjectBundle {
  const document = emptyProjectBundle() as unknown as AnyRecord;
  if (defaults) {
    if (defaults.cableNumberingMode !== undefined) document.cableNumberingMode = defaults.cableNumberingMode;
    if (defaults.codeFormat !== undefined) document.codeFormat = defaults.codeFormat.map((part) => ({ ...part }));
    if (defaults.tricicloBlockSize !== undefined) document.tricicloBlockSize = defaults.tricicloBlockSize;
    if (defaults.localCableTagEnabled !== undefined) document.localCableTagEnabled = defaults.localCableTagEnabled;
  }
  const defaultBlock: AnyRecord = { ...(document.titleBlock as AnyRecord), ...(defaults?.titleBlock ?? {}) };
  const content = plainCopy(template.content) as AnyRecord;
  // Only the document's own keys: whatever else a template carries has no place in a project.
  for (const key of PROJECT_BUNDLE_KEYS) {
    if (Object.hasOwn(content, key) && content[key] !== undefined) document[key] = content[key];
  }
  const contentBlock = isRecord(content.titleBlock) ? content.titleBlock : {};
  const titleBlock: AnyRecord = {};
  for (const source of [defaultBlock, contentBlock]) for (const key of Object.keys(source)) put(titleBlock, key, source[key]);
  titleBlock.projectName = name;
  document.titleBlock = titleBlock;
  const at = time.toISOString();
  document.lifecycle = { state: "draft", since: at, by: actor, note: null };
  document.revisions = [];
  document.issues = [];
  document.attachments = [];
  const label = cut(template.name);
  document.auditEvents = options.empty
    ? []
    : [
        {
          id: auditEventId(`${options.seed ?? time.getTime().toString(36)}-tpl`),
          at,
          actor,
          type: "project_created_from_template",
          domain: "project",
          target: { type: "project", id: null, label },
          summary: `Progetto creato dal modello "${label}"`,
          meta: { templateId: template.id === "" ? null : template.id, templateVersion: template.version },
        },
      ];
  return document as unknown as ProjectBundle;
}

const listLength = (value: unknown): number => (Array.isArray(value) ? value.length : 0);

/** What a section would take from this document, as the save dialog's count line. */
export function templateSectionSummary(document: AnyRecord, section: TemplateSection): string {
  const n = (key: string) => listLength(document[key]);
  const parts: string[] = [];
  switch (section) {
    case "structure":
      parts.push(
        translatePlural(n("zones"), "{n} zona", "{n} zone"),
        translatePlural(n("floors"), "{n} piano", "{n} piani"),
        translatePlural(n("racks"), "{n} rack", "{n} rack"),
        translatePlural(n("dinPanels"), "{n} quadro", "{n} quadri"),
      );
      break;
    case "layouts":
      parts.push(translatePlural(n("drawings"), "{n} planimetria", "{n} planimetrie"));
      break;
    case "equipment":
      parts.push(
        translatePlural(n("devices"), "{n} dispositivo", "{n} dispositivi"),
        translatePlural(n("connections"), "{n} cavo", "{n} cavi"),
        translatePlural(n("kitInstances"), "{n} kit", "{n} kit"),
      );
      break;
    case "network":
      parts.push(translatePlural(n("vlans"), "{n} VLAN", "{n} VLAN"), translatePlural(n("subnets"), "{n} subnet", "{n} subnet"));
      break;
    case "conventions":
      parts.push(
        document.cableNumberingMode === "triciclo" ? translate("triciclo") : translate("zone"),
        translatePlural(n("physicalCableTypes"), "{n} tipo di cavo", "{n} tipi di cavo"),
      );
      break;
    case "printAreas":
      parts.push(translatePlural(n("captureWindows"), "{n} area", "{n} aree"));
      break;
    case "titleBlock": {
      const drawnBy = isRecord(document.titleBlock) && typeof document.titleBlock.drawnBy === "string" ? document.titleBlock.drawnBy.trim() : "";
      parts.push(drawnBy ? translate("redatto da {0}", [drawnBy]) : translate("campi aziendali"));
      break;
    }
  }
  return parts.join(" · ");
}
