// The mount slot the PDF render host offers while it is mounted; kept apart from the pipeline so
// the host does not pull the PDF libraries into the page's start.
import type { MountSlot } from "./exportPdf";

let activeSlot: MountSlot | null = null;

export function provideMountSlot(slot: MountSlot): () => void {
  activeSlot = slot;
  return () => {
    if (activeSlot === slot) activeSlot = null;
  };
}

export function currentMountSlot(): MountSlot | null {
  return activeSlot;
}
