// Records of the project document. Stored documents may carry fields this version does not know;
// nothing here strips them, so every record type is open at run time even where its type is closed.

export type AnyRecord = { [key: string]: unknown };

export function isRecord(value: unknown): value is AnyRecord {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** A stored value as text: a string as it is, a number or boolean written out, anything else empty. */
export function storedText(value: unknown): string {
  if (typeof value === "string") return value;
  return typeof value === "number" || typeof value === "boolean" || typeof value === "bigint" ? String(value) : "";
}

export interface Point {
  x: number;
  y: number;
}

export type PortSide = "top" | "right" | "bottom" | "left";

/** Where a port sits on a rear product photo; computed for display, never stored. */
export interface ImageAnchor {
  x: number;
  y: number;
  aspect: number;
}

export interface Port {
  id: string;
  label: string;
  /** Signal type id. */
  type: string;
  side: PortSide;
  /** 0..1 along the side: left to right on top/bottom, top to bottom on left/right. */
  offset: number;
  speed?: string;
  poeClass?: string;
  poeDirection?: string;
  imageAnchor?: ImageAnchor;
  [key: string]: unknown;
}

export interface CompositeComponent {
  role: string;
  label?: string;
  deviceTypeId: string;
}

export interface DeviceType {
  id: string;
  name: string;
  category?: string;
  manufacturer?: string;
  model?: string;
  partNumber?: string;
  description?: string;
  width?: number;
  height?: number;
  color?: string;
  ru?: number;
  wattsMax?: number;
  isSwitch?: boolean;
  poeSupplyWatts?: number;
  poeDrawWatts?: number;
  physicalWidthMm?: number;
  physicalHeightMm?: number;
  physicalDepthMm?: number;
  textColor?: string;
  borderColor?: string;
  borderWidth?: number;
  icon?: string;
  portRows?: number;
  drawing?: AnyRecord | null;
  drawingTop?: AnyRecord | null;
  rear?: AnyRecord | null;
  source?: unknown;
  images?: AnyRecord;
  compositeComponents?: CompositeComponent[];
  ports: Port[];
  unresolved?: boolean;
  [key: string]: unknown;
}

/** A project's copy of a library type it uses (`deviceTypeFallbacks`). */
export interface TypeSnapshot extends Partial<DeviceType> {
  id: string;
  retiredPorts?: Port[];
  divergedPorts?: Port[];
}

export type RackColumn = "full" | "left" | "right";

export interface Device {
  id: string;
  typeId: string;
  label: string;
  uniqueCode?: string;
  notes?: string;
  x: number;
  y: number;
  rotation?: number;
  zone?: string;
  zoneId?: string | null;
  extraZones?: string[];
  extraRotations?: Record<string, number>;
  extraPositions?: Record<string, Point>;
  onSchematic?: boolean;
  rackId?: string | null;
  rackPosition?: number | null;
  rackColumn?: RackColumn;
  containerId?: string | null;
  customPorts?: Port[];
  customWidth?: number;
  customHeight?: number;
  customPartNumber?: string;
  customManufacturer?: string;
  customModel?: string;
  customDescription?: string;
  customColor?: string;
  customTextColor?: string;
  customIcon?: string;
  customBorderColor?: string;
  customBorderWidth?: number;
  customRu?: number;
  customWattsMax?: number;
  customPoeSupplyWatts?: number;
  customPoeDrawWatts?: number;
  customPhysicalWidthMm?: number;
  customPhysicalHeightMm?: number;
  customPhysicalDepthMm?: number;
  customDrawing?: AnyRecord | null;
  customDrawingTop?: AnyRecord | null;
  customRear?: AnyRecord | null;
  showRearImage?: boolean;
  [key: string]: unknown;
}

export interface CableSegmentOverrides {
  installStatus?: string | null;
  physicalCableTypeId?: string | null;
}

export interface CableSegment {
  id: string;
  startFraction: number;
  endFraction: number;
  overrides: CableSegmentOverrides;
  [key: string]: unknown;
}

export interface BranchEndpoint {
  id?: string;
  deviceId: string;
  portId: string;
  segments?: CableSegment[];
  [key: string]: unknown;
}

export interface Connection {
  id: string;
  fromDeviceId: string | null;
  fromPortId: string | null;
  toDeviceId: string | null;
  toPortId: string | null;
  /** Signal type id. */
  type: string;
  code: string;
  physicalCableTypeId?: string | null;
  manualPoints?: Point[] | null;
  manualPointsByZone?: Record<string, Point[]>;
  layoutRoute?: Point[] | null;
  locked?: boolean;
  spare?: boolean;
  toEndpoints?: BranchEndpoint[];
  segments?: CableSegment[];
  installStatus?: string;
  terminationStatus?: string;
  labelStatus?: string;
  testStatus?: string;
  verifyStatus?: string;
  [key: string]: unknown;
}

export interface RackAccessory {
  id: string;
  typeId: string;
  rackId: string | null;
  rackPosition: number | null;
  rackColumn?: RackColumn;
  ru: number;
  label: string;
  [key: string]: unknown;
}

export interface DinAccessory {
  id: string;
  typeId: string;
  dinPanelId: string | null;
  row: number;
  moduleStart: number;
  moduleWidth: number;
  label: string;
  [key: string]: unknown;
}

export interface PrintArea {
  id: string;
  name: string;
  x: number;
  y: number;
  width: number;
  height: number;
  [key: string]: unknown;
}

export interface KitInstance {
  id: string;
  productTypeId: string;
  code: string | null;
  components: { role: string; deviceId: string | null }[];
  [key: string]: unknown;
}

export interface CodeFormatPart {
  source: string;
  style: string;
}

export interface CableCodeTemplate {
  tokens: string[];
  separator: string;
  pad: number;
  [key: string]: unknown;
}

// Records whose fields belong to the commissioning, network, audit and revision modules.
export type IssueRecord = AnyRecord;
export type AttachmentRecord = AnyRecord;
export type NetworkInterfaceRecord = AnyRecord;
export type SubnetRecord = AnyRecord;
export type SwitchPortRecord = AnyRecord;
export type AuditEventRecord = AnyRecord;
export type RevisionRecord = AnyRecord;
