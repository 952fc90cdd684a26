// Positioned items in millimetres (the display lists of the PDF furniture) as HTML.
import type { CSSProperties } from "react";
import { textDefaults, type DisplayItem } from "../pdf/furniture/displayList";

const mm = (value: number) => `${value}mm`;

export function ItemRenderer({ items, images = {} }: { items: readonly DisplayItem[]; images?: Readonly<Record<string, string | null | undefined>> }) {
  return (
    <>
      {items.map((item, i) => {
        switch (item.type) {
          case "rect":
            return (
              <div
                key={i}
                style={{
                  position: "absolute",
                  left: mm(item.x),
                  top: mm(item.y),
                  width: mm(item.w),
                  height: mm(item.h),
                  boxSizing: "border-box",
                  background: item.fill ?? "transparent",
                  border: item.stroke ? `${item.lw ?? 0.35}mm solid ${item.stroke}` : undefined,
                }}
              />
            );
          case "line": {
            const lw = item.lw ?? 0.35;
            const horizontal = item.y1 === item.y2;
            const style: CSSProperties = horizontal
              ? { left: mm(Math.min(item.x1, item.x2)), top: mm(item.y1 - lw / 2), width: mm(Math.abs(item.x2 - item.x1)), height: mm(lw) }
              : { left: mm(item.x1 - lw / 2), top: mm(Math.min(item.y1, item.y2)), width: mm(lw), height: mm(Math.abs(item.y2 - item.y1)) };
            return <div key={i} style={{ position: "absolute", background: "#000", ...style }} />;
          }
          case "text": {
            if (!item.text) return null;
            const { size, bold, color, align, pad } = textDefaults(item);
            return (
              <div
                key={i}
                style={{
                  position: "absolute",
                  left: mm(item.x),
                  top: mm(item.y),
                  width: mm(item.w),
                  height: mm(item.h),
                  lineHeight: mm(item.h),
                  padding: `0 ${mm(pad)}`,
                  boxSizing: "border-box",
                  fontSize: mm(size),
                  fontWeight: bold ? 700 : 400,
                  color,
                  textAlign: align,
                  whiteSpace: "nowrap",
                  overflow: "hidden",
                  textOverflow: "ellipsis",
                }}
              >
                {item.text}
              </div>
            );
          }
          case "image": {
            const src = images[item.key];
            if (!src) return null;
            return (
              <img
                key={i}
                src={src}
                alt=""
                data-pdf-raster-image=""
                style={{ position: "absolute", left: mm(item.x), top: mm(item.y), width: mm(item.w), height: mm(item.h), objectFit: "contain" }}
              />
            );
          }
          default:
            return null;
        }
      })}
    </>
  );
}
