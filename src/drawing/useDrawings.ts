// The drawings as React state; inside a print or export snapshot, the snapshot's drawings.
import { useSnapshotAwareList } from "../stores/hooks";
import { drawingsStore } from "./drawingsStore";
import type { Drawing } from "./types";

export function useDrawings(): readonly Drawing[] {
  return useSnapshotAwareList(drawingsStore, "drawings");
}
