// The saved form of one project: 33 keys, 21 held by the project reducer and 12 by the catalog
// stores while the project is open. Written back always in the same key order.
import type {
  CableRoute,
  Dimension,
  DinPanel,
  Drawing,
  Floor,
  Junction,
  LayoutFloor,
  LayoutZone,
  PhysicalCableType,
  Rack,
  Vlan,
  Zone,
} from "./catalogRecords";
import { emptyLifecycle, type Lifecycle } from "./lifecycle";
import type {
  AttachmentRecord,
  AuditEventRecord,
  CableCodeTemplate,
  CodeFormatPart,
  Connection,
  Device,
  DinAccessory,
  IssueRecord,
  KitInstance,
  NetworkInterfaceRecord,
  PrintArea,
  RackAccessory,
  RevisionRecord,
  SubnetRecord,
  SwitchPortRecord,
  TypeSnapshot,
} from "./records";
import { emptyTitleBlock, type TitleBlock } from "./titleBlock";

export type CableNumberingMode = "zone" | "triciclo";

export interface ProjectBundle {
  devices: readonly Device[];
  connections: readonly Connection[];
  rackAccessories: readonly RackAccessory[];
  dinPanelAccessories: readonly DinAccessory[];
  captureWindows: readonly PrintArea[];
  cableNumberingMode: CableNumberingMode;
  localCableTagEnabled: boolean;
  codeFormat: readonly CodeFormatPart[];
  cableCodeTemplate: CableCodeTemplate | null;
  tricicloBlockSize: number;
  titleBlock: TitleBlock;
  kitInstances: readonly KitInstance[];
  issues: readonly IssueRecord[];
  attachments: readonly AttachmentRecord[];
  networkInterfaces: readonly NetworkInterfaceRecord[];
  subnets: readonly SubnetRecord[];
  switchPorts: readonly SwitchPortRecord[];
  lifecycle: Lifecycle;
  auditEvents: readonly AuditEventRecord[];
  revisions: readonly RevisionRecord[];
  deviceTypeFallbacks: readonly TypeSnapshot[];
  racks: readonly Rack[];
  zones: readonly Zone[];
  floors: readonly Floor[];
  vlans: readonly Vlan[];
  dinPanels: readonly DinPanel[];
  drawings: readonly Drawing[];
  deviceLayoutRoutes: readonly CableRoute[];
  deviceLayoutZones: readonly LayoutZone[];
  deviceLayoutFloors: readonly LayoutFloor[];
  /** Absent from a new project's document; readers take its absence as an empty list. */
  deviceLayoutJunctions?: readonly Junction[];
  deviceLayoutDimensions: readonly Dimension[];
  physicalCableTypes: readonly PhysicalCableType[];
}

export type ProjectBundleKey = keyof ProjectBundle;

/** Keys held by the project reducer, in write order. */
export const REDUCER_BUNDLE_KEYS = [
  "devices",
  "connections",
  "rackAccessories",
  "dinPanelAccessories",
  "captureWindows",
  "cableNumberingMode",
  "localCableTagEnabled",
  "codeFormat",
  "cableCodeTemplate",
  "tricicloBlockSize",
  "titleBlock",
  "kitInstances",
  "issues",
  "attachments",
  "networkInterfaces",
  "subnets",
  "switchPorts",
  "lifecycle",
  "auditEvents",
  "revisions",
  "deviceTypeFallbacks",
] as const satisfies readonly ProjectBundleKey[];

/** Keys held by the catalog stores, in write order (also the order the stores are hydrated in). */
export const CATALOG_BUNDLE_KEYS = [
  "racks",
  "zones",
  "floors",
  "vlans",
  "dinPanels",
  "drawings",
  "deviceLayoutRoutes",
  "deviceLayoutZones",
  "deviceLayoutFloors",
  "deviceLayoutJunctions",
  "deviceLayoutDimensions",
  "physicalCableTypes",
] as const satisfies readonly ProjectBundleKey[];

export const PROJECT_BUNDLE_KEYS: readonly ProjectBundleKey[] = [...REDUCER_BUNDLE_KEYS, ...CATALOG_BUNDLE_KEYS];

export type ReducerBundleKey = (typeof REDUCER_BUNDLE_KEYS)[number];
export type CatalogBundleKey = (typeof CATALOG_BUNDLE_KEYS)[number];
export type ReducerDocument = Pick<ProjectBundle, ReducerBundleKey>;
export type CatalogDocument = Required<Pick<ProjectBundle, CatalogBundleKey>>;

export function defaultCodeFormat(): CodeFormatPart[] {
  return [
    { source: "floor", style: "initials" },
    { source: "zone", style: "initials" },
  ];
}

export const DEFAULT_TRICICLO_BLOCK_SIZE = 50;

/** A new project's document: every key but `deviceLayoutJunctions`. */
export function emptyProjectBundle(): ProjectBundle {
  return {
    devices: [],
    connections: [],
    rackAccessories: [],
    dinPanelAccessories: [],
    captureWindows: [],
    cableNumberingMode: "zone",
    localCableTagEnabled: true,
    codeFormat: defaultCodeFormat(),
    cableCodeTemplate: null,
    tricicloBlockSize: DEFAULT_TRICICLO_BLOCK_SIZE,
    titleBlock: emptyTitleBlock(),
    kitInstances: [],
    issues: [],
    attachments: [],
    networkInterfaces: [],
    subnets: [],
    switchPorts: [],
    lifecycle: emptyLifecycle(),
    auditEvents: [],
    revisions: [],
    deviceTypeFallbacks: [],
    racks: [],
    zones: [],
    floors: [],
    vlans: [],
    dinPanels: [],
    drawings: [],
    deviceLayoutRoutes: [],
    deviceLayoutZones: [],
    deviceLayoutFloors: [],
    deviceLayoutDimensions: [],
    physicalCableTypes: [],
  };
}

/**
 * The document to save from its two halves: exactly the 33 keys, in write order, values taken as
 * they are (the reducer and the stores keep them valid). Anything else in the sources is left out.
 */
export function writeProjectBundle(reducer: ReducerDocument, catalogs: Pick<ProjectBundle, CatalogBundleKey>): ProjectBundle {
  const out: Record<string, unknown> = {};
  for (const key of REDUCER_BUNDLE_KEYS) out[key] = reducer[key];
  for (const key of CATALOG_BUNDLE_KEYS) out[key] = catalogs[key] ?? [];
  return out as unknown as ProjectBundle;
}

/** The two halves of a normalised document, for the reducer and for the catalog stores. */
export function splitProjectBundle(bundle: ProjectBundle): { reducer: ReducerDocument; catalogs: CatalogDocument } {
  const reducer: Record<string, unknown> = {};
  const catalogs: Record<string, unknown> = {};
  for (const key of REDUCER_BUNDLE_KEYS) reducer[key] = bundle[key];
  for (const key of CATALOG_BUNDLE_KEYS) catalogs[key] = bundle[key] ?? [];
  return { reducer: reducer as unknown as ReducerDocument, catalogs: catalogs as unknown as CatalogDocument };
}
