// Where a device block's name and code go and how large a printed block must be for them to fit.
// The text stays upright whatever the block's rotation: everything here works in the turned frame,
// with coordinates relative to the block's centre.
import { effectivePortSide, portAnchorPoint, rotatePointAboutCentre, rotateSide } from "../library/portGeometry";
import type { Port } from "../model/records";
import { CODE_LINE, fitLabel, NAME_LINE, PORT_NUMBER_FONT, portCaptionWidth, type LabelFit, type TextMeasurer } from "./textFit";

export interface LabelBlock {
  width: number;
  height: number;
  rotation?: number;
  ports: readonly Port[];
  /** The device's label. */
  name: string;
  /** The device's unique code, else the type's part number. */
  code: string;
}

export interface PlacedLabel extends LabelFit {
  /** Top of the text block, relative to the block's centre (turned frame). */
  top: number;
  /** Baselines of the name lines, then of the code lines, relative to the centre. */
  nameBaselines: number[];
  codeBaselines: number[];
  /** The width the text was fitted to. */
  width: number;
}

const EMPTY_BAND = 10;
const NO_INSET = 4;
const CORRIDOR_BORROW = 14;
const BODY_KEEP = 2;

/** The code shown on a block: the device's unique code (trimmed), else the type's part number. */
export function blockCode(uniqueCode: unknown, partNumber: unknown): string {
  const own = typeof uniqueCode === "string" ? uniqueCode.trim() : "";
  if (own !== "") return own;
  return typeof partNumber === "string" ? partNumber.trim() : "";
}

interface TurnedPort {
  side: string;
  /** Along the side's axis, relative to the centre: y for left and right, x for top and bottom. */
  along: number;
  caption: number;
}

/** Width and height as drawn, swapped at 90 and 270 degrees. */
export function turnedSize(width: number, height: number, rotation = 0): { width: number; height: number } {
  const quarter = ((Math.round(rotation / 90) % 2) + 2) % 2 === 1;
  return quarter ? { width: height, height: width } : { width, height };
}

function turnedPorts(block: LabelBlock, labelScale: number): TurnedPort[] {
  const box = { width: block.width, height: block.height };
  const rotation = block.rotation ?? 0;
  return block.ports
    .filter((port) => !port.imageAnchor)
    .map((port) => {
      const point = rotatePointAboutCentre(portAnchorPoint(box, port), box, rotation);
      const side = rotateSide(effectivePortSide(box, port), rotation);
      const vertical = side === "left" || side === "right";
      return {
        side,
        along: vertical ? point.y - block.height / 2 : point.x - block.width / 2,
        caption: portCaptionWidth(typeof port.label === "string" ? port.label : "", labelScale),
      };
    });
}

const widest = (ports: readonly TurnedPort[], fallback: number) => (ports.length === 0 ? fallback : Math.max(...ports.map((port) => port.caption)));

/**
 * The name and code fitted into the corridor between the top and bottom caption bands, at most as
 * wide as the block less 28 and the side insets; fitted again with the smaller inset of only the
 * side captions beside the text when that gives more room.
 */
export function placeBlockLabel(block: LabelBlock, labelScale: number, measure: TextMeasurer): PlacedLabel {
  const size = turnedSize(block.width, block.height, block.rotation);
  const ports = turnedPorts(block, labelScale);
  const topBand = widest(ports.filter((port) => port.side === "top"), EMPTY_BAND);
  const bottomBand = widest(ports.filter((port) => port.side === "bottom"), EMPTY_BAND);
  const minimum = (NAME_LINE + CODE_LINE) * labelScale;
  const corridor = Math.max(minimum, size.height - topBand - bottomBand);
  const relaxed = corridor + CORRIDOR_BORROW;
  // Centre of the corridor relative to the block's centre.
  const corridorMiddle = (topBand - bottomBand) / 2;
  const sidePorts = ports.filter((port) => port.side === "left" || port.side === "right");
  const widthFor = (inset: number) => Math.max(20, size.width - 28 - 2 * inset);
  const insetOf = (list: readonly TurnedPort[]) => (list.length === 0 ? NO_INSET : widest(list, 0) - 14);

  const place = (width: number): PlacedLabel => {
    const fit = fitLabel({ name: block.name, code: block.code, width, corridor, relaxed, labelScale }, measure);
    let top = corridorMiddle - fit.height / 2;
    const low = -size.height / 2 + BODY_KEEP;
    const high = size.height / 2 - BODY_KEEP - fit.height;
    top = high < low ? (low + high) / 2 : Math.min(high, Math.max(low, top));
    const nameBaselines = fit.nameLines.map((_, i) => top + i * fit.nameLineHeight + 0.72 * fit.nameLineHeight);
    const codeTop = top + fit.nameLines.length * fit.nameLineHeight + (fit.nameLines.length > 0 && fit.codeLines.length > 0 ? fit.gap : 0);
    const codeBaselines = fit.codeLines.map((_, i) => codeTop + i * fit.codeLineHeight + 0.72 * fit.codeLineHeight);
    return { ...fit, top, nameBaselines, codeBaselines, width };
  };

  const firstInset = insetOf(sidePorts);
  const first = place(widthFor(firstInset));
  const reach = 0.8 * PORT_NUMBER_FONT * labelScale;
  const beside = sidePorts.filter((port) => port.along + reach > first.top && port.along - reach < first.top + first.height);
  const secondInset = insetOf(beside);
  return secondInset < firstInset ? place(widthFor(secondInset)) : first;
}

export interface GrowthBlock extends LabelBlock {
  typeId: string;
  /** A type drawn as its rear photo never grows. */
  rearImage?: boolean;
}

const STEP = 6;
const MAX_GROWTH = 18;
const CACHE_LIMIT = 5000;
const growthCache = new Map<string, { width: number; height: number }>();

function growthKey(block: GrowthBlock): string {
  const ports = block.ports.map((port) => `${port.side}:${port.offset}:${port.label}`).join("|");
  return [block.typeId, block.width, block.height, block.rotation ?? 0, block.name, block.code, ports].join("\u0000");
}

const maxGrowth = (dimension: number) => Math.min(MAX_GROWTH, Math.floor((dimension * 0.25) / STEP) * STEP);

/**
 * The size a printed block is drawn and routed at: its own when its label fits at label scale 1,
 * else the smallest growth (total, then width) in steps of 6 that makes it fit, else its own.
 * The measurer must be the same for every call (the page's, or the DXF writer's).
 */
export function grownBlockSize(block: GrowthBlock, measure: TextMeasurer): { width: number; height: number } {
  const own = { width: block.width, height: block.height };
  if (block.rearImage) return own;
  const key = growthKey(block);
  const cached = growthCache.get(key);
  if (cached) return cached;
  const fits = (width: number, height: number) => !placeBlockLabel({ ...block, width, height }, 1, measure).truncated;
  let result = own;
  if (!fits(block.width, block.height)) {
    // Growth is asked of the block as drawn: the turned width is the unturned height at 90 and 270.
    const turned = turnedSize(block.width, block.height, block.rotation);
    const swapped = turned.width !== block.width || turned.height !== block.height;
    const maxW = maxGrowth(turned.width);
    const maxH = maxGrowth(turned.height);
    const candidates: { dw: number; dh: number }[] = [];
    for (let k = STEP; k <= maxH; k += STEP) candidates.push({ dw: 0, dh: k });
    for (let k = STEP; k <= maxW; k += STEP) candidates.push({ dw: k, dh: 0 });
    for (let k = STEP; k <= Math.min(maxW, maxH); k += STEP) candidates.push({ dw: k, dh: k });
    candidates.sort((a, b) => a.dw + a.dh - (b.dw + b.dh) || a.dw - b.dw);
    for (const { dw, dh } of candidates) {
      const width = block.width + (swapped ? dh : dw);
      const height = block.height + (swapped ? dw : dh);
      if (fits(width, height)) {
        result = { width, height };
        break;
      }
    }
  }
  if (growthCache.size >= CACHE_LIMIT) growthCache.clear();
  growthCache.set(key, result);
  return result;
}
