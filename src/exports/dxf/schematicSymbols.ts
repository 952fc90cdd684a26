// What the schematic drawing takes from the schematic's symbols: printed blocks grown to fit their
// labels, the fitting of a block's name and code at the drawing's own sizes, and the side a
// caption goes on. `drawingSymbols` gives the schematic's own (src/symbols); tests pass simpler ones.
import type { Device, DeviceType, Point } from "../../model/records";
import { blockCode, grownBlockSize } from "../../symbols/blockLabel";
import { placeCaption, type PlacementSide } from "../../symbols/placement";
import { fitLabel, fontShorthand, type TextMeasurer } from "../../symbols/textFit";
import type { TextMeasure } from "../textMeasure";

export interface LabelFitRequest {
  name: string;
  code: string;
  width: number;
  corridorHeight: number;
  relaxedHeight: number;
  nameSize: number;
  nameLine: number;
  codeSize: number;
  codeLine: number;
  gap: number;
}

export interface FittedLabel {
  nameLines: string[];
  codeLines: string[];
  /** The code's size factor chosen (1, 0.9 or 0.8). */
  codeScale: number;
  /** The share of the gap kept (1, 0.5 or 0). */
  gapFactor: number;
}

export type CaptionSide = "above" | "below" | "left" | "right";

export interface CaptionRequest {
  /** The block's rectangle on the page. */
  box: { x: number; y: number; w: number; h: number };
  text: string;
  ports: readonly { point: Point; side: string }[];
  obstacles: readonly { x: number; y: number; w: number; h: number }[];
  page: { x: number; y: number; w: number; h: number };
}

export interface SchematicSymbols {
  /** The printed block size of a placed device (grown to fit its label, never smaller). */
  blockSize(device: Device, type: DeviceType): { width: number; height: number };
  fitLabel(request: LabelFitRequest, measure: TextMeasure): FittedLabel;
  captionSide(request: CaptionRequest): CaptionSide;
}

const corners = (r: { x: number; y: number; w: number; h: number }) => ({ x1: r.x, y1: r.y, x2: r.x + r.w, y2: r.y + r.h });

const SIDE_NAMES: Record<PlacementSide, CaptionSide> = { top: "above", bottom: "below", left: "left", right: "right" };

/** The canvas-font measure of the exports seen as the symbols' measurer. */
export const symbolMeasurer =
  (measure: TextMeasure): TextMeasurer =>
  (text, font) =>
    measure(text, fontShorthand(font));

/**
 * The schematic's symbols with the drawing's measure. Growth is the printed schematic's (screen
 * sizes at label scale 1), so a block is as large in the DXF as on the printed sheet.
 */
export function drawingSymbols(measure: TextMeasure): SchematicSymbols {
  const measurer = symbolMeasurer(measure);
  return {
    blockSize(device, type) {
      const ports = Array.isArray(type.ports) ? type.ports : [];
      const rearImage = (type as { rearImage?: unknown }).rearImage;
      return grownBlockSize(
        {
          typeId: String(type.id ?? device.typeId),
          width: type.width ?? 80,
          height: type.height ?? 60,
          rotation: device.rotation ?? 0,
          ports,
          name: device.label ?? "",
          code: blockCode(device.uniqueCode, type.partNumber),
          rearImage: rearImage !== null && rearImage !== undefined,
        },
        measurer,
      );
    },
    fitLabel(request, fitMeasure) {
      const fit = fitLabel(
        {
          name: request.name,
          code: request.code,
          width: request.width,
          corridor: request.corridorHeight,
          relaxed: request.relaxedHeight,
          labelScale: 1,
          sizes: { nameFont: request.nameSize, nameLine: request.nameLine, codeFont: request.codeSize, codeLine: request.codeLine, gap: request.gap },
        },
        fitMeasure === measure ? measurer : symbolMeasurer(fitMeasure),
      );
      return {
        nameLines: fit.nameLines,
        codeLines: fit.codeLines,
        codeScale: request.codeLine > 0 ? fit.codeLineHeight / request.codeLine : 1,
        gapFactor: request.gap > 0 ? fit.gap / request.gap : 1,
      };
    },
    captionSide(request) {
      const placed = placeCaption({
        box: corners(request.box),
        text: request.text,
        ports: request.ports.map(({ point, side }) => ({ x: point.x, y: point.y, side })),
        obstacles: request.obstacles.map(corners),
        area: corners(request.page),
      });
      return SIDE_NAMES[placed.side];
    },
  };
}
