// Zone frames of a one-zone view (guests grouped by home zone, the viewed zone's own devices) and,
// in views of several zones, the caption naming each guest's home zone.
import { memo, useMemo } from "react";
import type { Zone } from "../../model/catalogRecords";
import { blockRect } from "../../schematic/gestures";
import type { PlacedDevice } from "../../schematic/view";
import { placeCaption } from "../../symbols/placement";
import { frameStyle, zoneFrames, type FrameDevice } from "../../symbols/zoneFrames";
import { zoneColorOf } from "../../stores/zoneStore";
import type { ZoneFilter } from "../../utils/zones";
import { resolvedDeviceZoneKey, resolveZoneKey } from "../../utils/zones";

export interface GuestZoneContainersProps {
  shown: readonly PlacedDevice[];
  filter: ZoneFilter;
  zones: readonly Zone[];
  sizeOf(entry: PlacedDevice): { width: number; height: number };
  labelScale: number;
}

const FONT = "Inter, system-ui, sans-serif";

export const GuestZoneContainers = memo(function GuestZoneContainers({ shown, filter, zones, sizeOf, labelScale }: GuestZoneContainersProps) {
  const colorOf = useMemo(() => new Map(zones.map((zone) => [zone.id, zoneColorOf(zone.color)])), [zones]);
  const drawn = useMemo(() => {
    if (!filter || filter.length === 0 || !shown.some((entry) => entry.guest)) return null;
    const devices: FrameDevice[] = shown.map((entry) => {
      const homeKey = resolvedDeviceZoneKey(entry.device, zones);
      return {
        id: entry.device.id,
        rect: blockRect({ ...entry.placed, ...sizeOf(entry) }),
        guest: entry.guest,
        homeKey,
        homeLabel: resolveZoneKey(homeKey, zones).label,
        homeColor: colorOf.get(homeKey) ?? null,
      };
    });
    if (filter.length === 1) {
      const viewed = resolveZoneKey(filter[0], zones);
      return { frames: zoneFrames({ devices, viewed: { key: filter[0]!, label: viewed.label, color: colorOf.get(filter[0]!) ?? null } }), captions: [] };
    }
    const captions = devices.filter((device) => device.guest).map((device) => ({ id: device.id, text: device.homeLabel ?? "", rect: placeCaption({ box: device.rect, text: device.homeLabel ?? "" }).rect }));
    return { frames: [], captions };
  }, [shown, filter, zones, sizeOf, colorOf]);
  if (!drawn) return null;
  const fontSize = 9 * labelScale;
  return (
    <g data-role="zone-frames" pointerEvents="none">
      {drawn.frames.map((frame) => {
        const style = frameStyle(frame);
        const { box, labelRect } = frame;
        return (
          <g key={`${frame.kind}:${frame.zoneKey}:${frame.deviceIds[0]}`} data-zone-frame={frame.kind}>
            <rect x={box.x1} y={box.y1} width={box.x2 - box.x1} height={box.y2 - box.y1} rx={12} fill={style.fill} fillOpacity={style.fillOpacity} stroke={style.stroke} strokeWidth={1.5} strokeDasharray="6 4" />
            <text x={(labelRect.x1 + labelRect.x2) / 2} y={(labelRect.y1 + labelRect.y2) / 2} fill={style.stroke} fontFamily={FONT} fontWeight="bold" fontSize={fontSize} textAnchor="middle" dominantBaseline="central">
              {frame.label}
            </text>
          </g>
        );
      })}
      {drawn.captions.map((caption) => (
        <text key={caption.id} x={(caption.rect.x1 + caption.rect.x2) / 2} y={(caption.rect.y1 + caption.rect.y2) / 2} fill="#38bdf8" fontFamily={FONT} fontWeight="bold" fontSize={fontSize} textAnchor="middle" dominantBaseline="central">
          {caption.text}
        </text>
      ))}
    </g>
  );
});
