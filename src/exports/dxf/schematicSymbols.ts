// What the schematic drawing takes from the schematic's symbols: printed blocks grown to fit their
// labels, the fitting of a block's name and code, and the side a caption goes on. The schematic
// installs them; until it has, a schematic DXF is not available (never drawn with other sizes).
import { translate } from "../../i18n";
import type { Device, DeviceType, Point } from "../../model/records";
import type { TextMeasure } from "../textMeasure";
import { FeatureUnavailableError } from "../unavailable";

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

let installed: SchematicSymbols | null = null;

export function installSchematicSymbols(symbols: SchematicSymbols | null): void {
  installed = symbols;
}

/** The installed symbols; a `FeatureUnavailableError` until the schematic installs them. */
export function schematicSymbols(): SchematicSymbols {
  if (!installed) throw new FeatureUnavailableError(translate("export DXF dello schema"));
  return installed;
}
