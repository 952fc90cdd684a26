// The messages of the geometry decode worker: a geometry file's contents in, its envelope out,
// the entities packed in transferred buffers beside it.
import type { PackedEntities } from "./entityPacking";

export interface GeometryDecodeRequest {
  blob: Blob;
}

export type GeometryDecodeAnswer =
  | {
      ok: true;
      /** The envelope with an empty entity list when the entities travel packed. */
      envelope: Record<string, unknown>;
      packed?: PackedEntities;
      decompressMs: number;
      parseMs: number;
      usedCompression: boolean;
    }
  | { ok: false; error: string };
