// Which connector face a port shows: from its signal type, an explicit connector choice and, for
// some families, its label; then the face's layers, coloured for the type, and the scale at which
// a device's faces fit beside each other.
import { markForTranslation, translate } from "../i18n";
import { isRecord, type Point, type Port, type PortSide } from "../model/records";
import { CONNECTOR_FAMILIES, type ConnectorFamily, type FaceText, type RawFaceLayer } from "./connectorFaces";
import { FACE_LAYER_KINDS, faceBounds, type FaceLayerRole, type PortShapeLayer } from "./faceGeometry";
import type { PortType, PortTypeTable } from "./signalTypes";

export interface PortFace {
  family: string;
  /** Absent for families without variants. */
  variant?: string;
}

/** What resolution reads of a port. */
export interface FacePort {
  label?: unknown;
  connector?: unknown;
}

const USB_BY_LABEL = "usb-by-label";

const DEFAULT_FAMILY: ReadonlyMap<string, string> = new Map([
  ["lan", "rj45"],
  ["dante", "rj45"],
  ["phone", "rj11"],
  ["video", "hdmi"],
  ["displayport", "displayport"],
  ["audio", "xlr"],
  ["speaker", "speakon"],
  ["speaker-terminal", "screw-terminal"],
  ["relay", "screw-terminal"],
  ["knx", "screw-terminal"],
  ["dali", "screw-terminal"],
  ["euroblock", "euroblock"],
  ["rca", "rca"],
  ["spdif", "rca"],
  ["composite", "bnc"],
  ["sdi", "bnc"],
  ["rf-coax", "f-type"],
  ["antenna", "n-type"],
  ["jack", "jack"],
  ["usb", USB_BY_LABEL],
  ["serial", "dsub"],
  ["vga", "dsub"],
  ["iec-c14", "iec-c14"],
  ["iec-c20", "iec-c20"],
  ["powercon", "powercon"],
  ["optical", "lc-duplex"],
  ["sfp", "sfp"],
  ["toslink", "toslink"],
]);

// Types without a default family are matched by their connector text; the first match wins.
const CONNECTOR_TEXT_RULES: readonly (readonly [RegExp, string])[] = [
  [/\bRJ\s*45\b|8P8C/i, "rj45"],
  [/\bRJ\s*1[12]\b/i, "rj11"],
  [/\bHDMI\b/i, "hdmi"],
  [/DISPLAY\s*PORT|\bDP\b/i, "displayport"],
  [/\bXLR\b/i, "xlr"],
  [/SPEAKON|\bNL4\b/i, "speakon"],
  [/POWERCON/i, "powercon"],
  [/\bBNC\b/i, "bnc"],
  [/\bRCA\b|PHONO/i, "rca"],
  [/\bF[-\s]?TYPE\b/i, "f-type"],
  [/\bN[-\s]?TYPE\b/i, "n-type"],
  [/EUROBLOCK|PHOENIX/i, "euroblock"],
  [/\bDB\s*25\b|\bD[BE][-\s]?9\b|D-?SUB/i, "dsub"],
  [/\bC14\b/i, "iec-c14"],
  [/\bC20\b/i, "iec-c20"],
  [/TOSLINK/i, "toslink"],
  [/\bSFP|QSFP/i, "sfp"],
  [/\bUSB/i, USB_BY_LABEL],
  [/\bJACK\b/i, "jack"],
];

interface ConnectorChoice {
  id: string;
  label: FaceText;
  family: string;
  variant?: string;
}

const choice = (id: string, label: FaceText, family = id, variant?: string): ConnectorChoice => ({ id, label, family, ...(variant ? { variant } : {}) });
const DE9 = choice("de9", ["DE-9"], "dsub", "de9");
const DB25 = choice("db25", ["DB-25"], "dsub", "db25");

const CONNECTOR_CHOICES: ReadonlyMap<string, readonly ConnectorChoice[]> = new Map([
  ["usb", [choice("usb-a", ["USB-A"]), choice("usb-b", ["USB-B"]), choice("usb-c", ["USB-C"]), choice("usb-micro-b", ["USB Micro-B"]), choice("usb-mini-b", ["USB Mini-B"])]],
  ["jack", [choice("jack-3.5", markForTranslation("Jack 3,5 mm"), "jack", "3.5"), choice("jack-6.35", markForTranslation("Jack 6,35 mm"), "jack", "6.35")]],
  [
    "audio",
    [
      choice("xlr-3f", ["XLR 3 (F)"], "xlr", "3f"),
      choice("xlr-3m", ["XLR 3 (M)"], "xlr", "3m"),
      choice("xlr-5f", ["XLR 5 (F)"], "xlr", "5f"),
      choice("xlr-5m", ["XLR 5 (M)"], "xlr", "5m"),
    ],
  ],
  ["vga", [choice("de15", ["DE-15 (VGA)"], "dsub", "de15"), choice("dvi-d", ["DVI-D"], "dvi", "d"), choice("dvi-i", ["DVI-I"], "dvi", "i"), DB25, DE9]],
  ["serial", [DE9, DB25]],
  ["displayport", [choice("displayport", ["DisplayPort"], "displayport", "full"), choice("mini-displayport", ["Mini DisplayPort"], "displayport", "mini")]],
  ["sfp", [choice("sfp", ["SFP"], "sfp", "sfp"), choice("qsfp", ["QSFP"], "sfp", "qsfp")]],
  ["optical", [choice("lc-duplex", ["LC duplex"]), choice("fiber-sc", ["SC"]), choice("fiber-st", ["ST"])]],
  ["speaker", [choice("speakon-nl4", ["Speakon NL4"], "speakon", "4"), choice("speakon-nl8", ["Speakon NL8"], "speakon", "8")]],
  ["speaker-terminal", [choice("screw-terminal", markForTranslation("Morsetti a vite")), choice("binding-post", ["Binding post / banana"])]],
  [
    "power",
    [
      choice("iec-c13", ["IEC C13"]),
      choice("iec-c14", ["IEC C14"]),
      choice("iec-c19", ["IEC C19"]),
      choice("iec-c20", ["IEC C20"]),
      choice("barrel-dc", ["Barrel DC"]),
    ],
  ],
]);

function show(text: FaceText): string {
  // i18n-marked: the family and choice labels marked above
  return typeof text === "string" ? translate(text) : text[0];
}

/** The explicit connector choices a port of this signal type offers (none for most types). */
export function connectorChoices(signalTypeId: string): { id: string; label: string }[] {
  return (CONNECTOR_CHOICES.get(signalTypeId) ?? []).map((entry) => ({ id: entry.id, label: show(entry.label) }));
}

function usbByLabel(label: string): string {
  if (/USB[\s-]*C\b|TYPE[\s-]*C/.test(label)) return "usb-c";
  if (/USB[\s-]*B\b|TYPE[\s-]*B/.test(label)) return "usb-b";
  return "usb-a";
}

function defaultFamily(type: PortType): string | undefined {
  const known = DEFAULT_FAMILY.get(type.id);
  if (known) return known;
  const text = typeof type.connector === "string" ? type.connector : "";
  return CONNECTOR_TEXT_RULES.find(([rule]) => rule.test(text))?.[1];
}

const face = (family: ConnectorFamily, variant: string | undefined): PortFace => (variant ? { family: family.id, variant } : { family: family.id });

/** The connector face of a port, or null when its signal type names none. */
export function resolvePortFace(type: PortType, port: FacePort): PortFace | null {
  const label = typeof port.label === "string" ? port.label.toUpperCase() : "";
  const chosen = typeof port.connector === "string" ? CONNECTOR_CHOICES.get(type.id)?.find((entry) => entry.id === port.connector) : undefined;
  if (chosen) {
    const family = CONNECTOR_FAMILIES.get(chosen.family)!;
    return face(family, chosen.variant ?? family.readLabel?.(label) ?? family.defaultVariant);
  }
  let familyId = defaultFamily(type);
  if (familyId === USB_BY_LABEL) familyId = usbByLabel(label);
  const family = familyId === undefined ? undefined : CONNECTOR_FAMILIES.get(familyId);
  if (!family) return null;
  const vgaDefault = type.id === "vga" && family.id === "dsub" ? "de15" : undefined;
  return face(family, family.readLabel?.(label) ?? vgaDefault ?? family.defaultVariant);
}

/** The name of a face: its choice label, else its family label; used to name a port's connector. */
export function faceLabel(portFace: PortFace | null | undefined): string {
  if (!portFace) return "";
  for (const choices of CONNECTOR_CHOICES.values()) {
    const found = choices.find((entry) => entry.family === portFace.family && (entry.variant ?? "") === (portFace.variant ?? ""));
    if (found) return show(found.label);
  }
  const family = CONNECTOR_FAMILIES.get(portFace.family);
  return family ? show(family.label) : "";
}

/** Family and variant joined by a colon ("rj45:", "xlr:3m"); empty when no face resolves. */
export function connectorKey(port: Port, signalTypes: PortTypeTable): string {
  const resolved = resolvePortFace(signalTypes.get(port.type), port);
  return resolved ? `${resolved.family}:${resolved.variant ?? ""}` : "";
}

const FALLBACK_COLOR = "#94a3b8";
const OUTLINE = "#0f172a";

function signalColor(type: PortType): string {
  return typeof type.color === "string" && type.color !== "" ? type.color : FALLBACK_COLOR;
}

function roleColors(role: FaceLayerRole, type: PortType): Pick<PortShapeLayer, "color" | "borderColor" | "borderWidth"> {
  switch (role) {
    case "body":
      return { color: signalColor(type), borderColor: OUTLINE, borderWidth: 0.5 };
    case "mask":
      return { color: signalColor(type), borderWidth: 0 };
    case "opening":
      return { color: OUTLINE, borderWidth: 0 };
    default:
      return { color: "#e2e8f0", borderWidth: 0 };
  }
}

function colourFace(familyId: string, raw: readonly RawFaceLayer[], type: PortType): PortShapeLayer[] {
  return raw.map((layer, index) => ({ ...layer, id: `${familyId}-${layer.role}-${index}`, ...roleColors(layer.role, type) }));
}

function isLayer(value: unknown): value is PortShapeLayer {
  return isRecord(value) && (FACE_LAYER_KINDS as readonly unknown[]).includes(value.kind);
}

// Faces are built once per signal type object: an edited type is a new object and gets new faces.
const facesByType = new WeakMap<PortType, Map<string, readonly PortShapeLayer[]>>();

function cachedFace(type: PortType, key: string, build: () => readonly PortShapeLayer[]): readonly PortShapeLayer[] {
  let byKey = facesByType.get(type);
  if (!byKey) facesByType.set(type, (byKey = new Map<string, readonly PortShapeLayer[]>()));
  let layers = byKey.get(key);
  if (!layers) byKey.set(key, (layers = build()));
  return layers;
}

function simpleShapeLayer(type: PortType): PortShapeLayer[] {
  const shape = isRecord(type.shape) ? type.shape : {};
  const widthMm = typeof shape.widthMm === "number" ? shape.widthMm : 10;
  const layer: PortShapeLayer = {
    id: "shape-body-0",
    kind: shape.kind === "rect" ? "rect" : "circle",
    role: "body",
    xMm: 0,
    yMm: 0,
    widthMm,
    heightMm: typeof shape.heightMm === "number" ? shape.heightMm : widthMm,
  };
  if (typeof shape.color === "string") layer.color = shape.color;
  if (typeof shape.borderColor === "string") layer.borderColor = shape.borderColor;
  if (typeof shape.borderWidth === "number") layer.borderWidth = shape.borderWidth;
  return [layer];
}

/**
 * The layers a port is drawn with: the type's own composite shape (it wins over the library),
 * else its connector face coloured by role, else one layer from the type's simple shape.
 */
export function portFaceLayers(type: PortType, port: FacePort): readonly PortShapeLayer[] {
  const shape = type.shape as unknown;
  if (isRecord(shape) && shape.kind === "composite" && Array.isArray(shape.layers)) {
    return cachedFace(type, "composite", () => (shape.layers as unknown[]).filter(isLayer));
  }
  const resolved = resolvePortFace(type, port);
  if (resolved) {
    const family = CONNECTOR_FAMILIES.get(resolved.family)!;
    return cachedFace(type, `${resolved.family}:${resolved.variant ?? ""}`, () => colourFace(family.id, family.build(resolved.variant), type));
  }
  return cachedFace(type, "shape", () => simpleShapeLayer(type));
}

/** The face's extent on either side of the port point, measured along the side it sits on. */
export function faceHalfExtentAlongSide(layers: readonly PortShapeLayer[]): number {
  // Faces are turned with their side (top 0°, right 90°, bottom 180°, left 270°), so the face's own
  // width lies along every side, the left and right ones included.
  const bounds = faceBounds(layers);
  return Math.max(-bounds.left, bounds.right);
}

export const FACE_SCALE_MAX = 0.6;
export const FACE_SCALE_MIN = 0.3;
const FACE_GAP = 1.5;
const SIDES: readonly PortSide[] = ["top", "right", "bottom", "left"];

/**
 * Units per millimetre at which a device's port faces fit between their neighbours on each side,
 * within 0.3..0.6.
 */
export function faceScaleForDevice<P extends Port>(
  ports: readonly P[],
  positionOf: (port: P) => Point,
  signalTypeOf: (port: P) => PortType,
): number {
  let scale = FACE_SCALE_MAX;
  for (const side of SIDES) {
    const along = side === "top" || side === "bottom" ? (point: Point) => point.x : (point: Point) => point.y;
    const placed = ports
      .filter((port) => port.side === side)
      .map((port) => ({ at: along(positionOf(port)), half: faceHalfExtentAlongSide(portFaceLayers(signalTypeOf(port), port)) }))
      .sort((a, b) => a.at - b.at);
    for (let i = 1; i < placed.length; i++) {
      const sum = placed[i - 1]!.half + placed[i]!.half;
      if (sum > 0) scale = Math.min(scale, (placed[i]!.at - placed[i - 1]!.at - FACE_GAP) / sum);
    }
  }
  return Math.min(FACE_SCALE_MAX, Math.max(FACE_SCALE_MIN, scale));
}
