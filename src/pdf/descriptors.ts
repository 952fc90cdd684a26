// Page descriptors: what the PDF pipeline writes, one page each. Shared by the furniture (cover
// and index pages) and the pipeline, so neither imports the other's machinery for it.
import type { jsPDF } from "jspdf";
import type { ReactNode } from "react";
import type { Orientation, Paper } from "../sheets/papers";

export interface PageInfo {
  current: number;
  total: number;
}

interface DescriptorBase {
  id: string;
  kind: string;
  key?: string;
  paper?: Paper;
  orientation?: Orientation;
}

/** Drawn with vectors only. */
export interface VectorPage extends DescriptorBase {
  drawVector(doc: jsPDF, page: PageInfo, element?: HTMLElement): void | Promise<void>;
  needsMountForVector?: false;
  render?: undefined;
}

/** The HTML page is mounted first, so its SVG can be drawn as vectors. */
export interface MountedVectorPage extends DescriptorBase {
  drawVector(doc: jsPDF, page: PageInfo, element: HTMLElement): void | Promise<void>;
  needsMountForVector: true;
  render(): ReactNode;
}

/** The HTML page is mounted and captured (raster with vector islands). */
export interface CapturedPage extends DescriptorBase {
  render(): ReactNode;
  drawOverlay?(doc: jsPDF, page: PageInfo, element: HTMLElement): void | Promise<void>;
  drawVector?: undefined;
}

export type PageDescriptor = VectorPage | MountedVectorPage | CapturedPage;
