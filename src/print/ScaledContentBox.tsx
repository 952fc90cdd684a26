// Content of a natural size in CSS pixels shown in a box of at most the given millimetres: scaled
// from its top-left corner, never enlarged unless a scale is given.
import type { ReactNode } from "react";

export const PX_PER_MM = 96 / 25.4;

export function scaledBox(natural: { width: number; height: number }, max: { width: number; height: number }, scale?: number) {
  const wMm = natural.width / PX_PER_MM;
  const hMm = natural.height / PX_PER_MM;
  const s = scale ?? Math.min(1, max.width / wMm, max.height / hMm);
  return { scale: s, width: wMm * s, height: hMm * s };
}

export function ScaledContentBox(props: { naturalWidth: number; naturalHeight: number; maxWidthMm: number; maxHeightMm: number; scale?: number; children?: ReactNode }) {
  const box = scaledBox({ width: props.naturalWidth, height: props.naturalHeight }, { width: props.maxWidthMm, height: props.maxHeightMm }, props.scale);
  return (
    <div style={{ width: `${box.width}mm`, height: `${box.height}mm`, overflow: "hidden", position: "relative" }}>
      <div style={{ width: props.naturalWidth, height: props.naturalHeight, transform: `scale(${box.scale})`, transformOrigin: "0 0" }}>{props.children}</div>
    </div>
  );
}
