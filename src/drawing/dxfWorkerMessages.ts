// The messages between the page and the DXF import worker. The file travels as it is; the
// drawing comes back without its entities, which follow packed in transferred buffers.
import type { PackedEntities } from "./entityPacking";
import type { Drawing } from "./types";

export interface DxfImportRequest {
  type: "import";
  /** Always 1: one worker per import. */
  id: number;
  file: File;
  maxUnits: number;
}

export type DxfImportErrorCode = "limit_expansion" | "limit_output" | "failed" | "startup";

export type DxfImportAnswer =
  | { type: "done"; id: number; result: Drawing; packed: PackedEntities }
  | { type: "error"; id: number; code: DxfImportErrorCode; message: string };
