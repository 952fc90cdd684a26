// The navigator ("Navigatore"): the content as small rectangles, the view as a box; pressing or
// dragging in it asks the canvas to centre on that point.
import { memo, useRef, type PointerEvent } from "react";
import { translate } from "../../i18n";
import { MINIMAP_HEIGHT, MINIMAP_WIDTH, minimapTransform, type ContentRect, type ScreenPoint } from "./navigation";

const NONE: readonly ContentRect[] = [];

/** Pass stable props: the navigator redraws only when its content, view or highlights change. */
export interface MinimapProps {
  content: readonly ContentRect[];
  view: ContentRect;
  highlights?: readonly ContentRect[];
  /** When given, the content outside it is drawn faint. */
  emphasis?: readonly ContentRect[] | null;
  onNavigate(point: ScreenPoint): void;
  onClose?: () => void;
}

export const Minimap = memo(function Minimap({ content, view, highlights = NONE, emphasis = null, onNavigate, onClose }: MinimapProps) {
  const t = minimapTransform(content, view);
  const svg = useRef<SVGSVGElement>(null);
  const pressed = useRef(false);
  const box = (r: ContentRect, grow = 0) => {
    const w = Math.max(0.8, (r.x2 - r.x1) * t.k);
    const h = Math.max(0.8, (r.y2 - r.y1) * t.k);
    return { x: r.x1 * t.k + t.ox - grow, y: r.y1 * t.k + t.oy - grow, width: w + 2 * grow, height: h + 2 * grow };
  };
  const navigate = (event: PointerEvent<SVGSVGElement>) => {
    const bounds = svg.current?.getBoundingClientRect();
    if (!bounds) return;
    const sx = ((event.clientX - bounds.left) / bounds.width) * MINIMAP_WIDTH;
    const sy = ((event.clientY - bounds.top) / bounds.height) * MINIMAP_HEIGHT;
    onNavigate({ x: (sx - t.ox) / t.k, y: (sy - t.oy) / t.k });
  };
  return (
    <div className="canvas-minimap" data-role="minimap">
      <div className="canvas-minimap-header">
        <span>{translate("Navigatore")}</span>
        {onClose && (
          <button type="button" title={translate("Nascondi navigatore")} aria-label={translate("Nascondi navigatore")} onClick={onClose}>
            ×
          </button>
        )}
      </div>
      <svg
        ref={svg}
        width={MINIMAP_WIDTH}
        height={MINIMAP_HEIGHT}
        viewBox={`0 0 ${MINIMAP_WIDTH} ${MINIMAP_HEIGHT}`}
        onPointerDown={(event) => {
          pressed.current = true;
          try {
            event.currentTarget.setPointerCapture(event.pointerId);
          } catch {
            // Capture is a convenience; moving inside still works without it.
          }
          navigate(event);
        }}
        onPointerMove={(event) => {
          if (pressed.current) navigate(event);
        }}
        onPointerUp={() => (pressed.current = false)}
        onPointerCancel={() => (pressed.current = false)}
      >
        {content.map((r, i) => (
          <rect key={`c${i}`} {...box(r)} className="canvas-minimap-content" opacity={emphasis ? 0.25 : 0.75} />
        ))}
        {emphasis?.map((r, i) => <rect key={`e${i}`} {...box(r)} className="canvas-minimap-content" opacity={0.9} />)}
        {highlights.map((r, i) => (
          <rect key={`h${i}`} {...box(r, 1)} fill="#facc15" />
        ))}
        <rect {...box(view)} fill="rgba(56,189,248,0.12)" stroke="#38bdf8" strokeWidth={1.5} />
      </svg>
    </div>
  );
});
