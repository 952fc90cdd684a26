// A line icon as SVG, in the current text colour.
import { deviceTypeIcon, iconParts } from "../library/deviceIcons";
import type { DeviceType } from "../model/records";
import { svgNode, type SvgNode } from "./svgTree";

/** Null for an id outside the set: it draws nothing. */
export function renderIcon(id: string, size = 16, strokeWidth = 1.8): SvgNode | null {
  const parts = iconParts(id);
  if (!parts) return null;
  return svgNode(
    "svg",
    {
      width: size,
      height: size,
      viewBox: "0 0 24 24",
      fill: "none",
      stroke: "currentColor",
      "stroke-width": strokeWidth,
      "stroke-linecap": "round",
      "stroke-linejoin": "round",
      "aria-hidden": "true",
    },
    parts.map((part) =>
      "d" in part
        ? svgNode("path", { d: part.d })
        : "circle" in part
          ? svgNode("circle", { cx: part.circle[0], cy: part.circle[1], r: part.circle[2] })
          : svgNode("rect", { x: part.rect[0], y: part.rect[1], width: part.rect[2], height: part.rect[3], rx: part.rect[4] || undefined }),
    ),
  );
}

/** The icon of a device type (its own, else its category's). */
export function renderDeviceTypeIcon(type: Pick<DeviceType, "icon" | "category">, size?: number, strokeWidth?: number): SvgNode | null {
  return renderIcon(deviceTypeIcon(type), size, strokeWidth);
}
