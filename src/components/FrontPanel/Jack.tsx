// One port drawn as a jack: its box filled by status or access VLAN with the connector's icon, the
// ring of a highlight, the port label, and the peer text above or below it. Carries its port in
// data attributes so that a drag finds it under the pointer.
import type { PointerEvent as ReactPointerEvent, ReactNode } from "react";
import { markForTranslation } from "../../i18n";
import type { JackRef } from "../../utils/ioMapping";
import { PORT_STATUS_STYLES, type PortStatus } from "../../utils/switchPorts";

/** The titles of the sides shown below the main ports. */
export const SIDE_NAMES: Readonly<Record<string, string>> = { top: markForTranslation("Sopra"), bottom: markForTranslation("Sotto"), left: markForTranslation("Sinistra"), right: markForTranslation("Destra") };

export type JackRing = "valid" | "invalid" | "selected" | null;

const RING_COLOURS: Record<Exclude<JackRing, null>, string> = { invalid: "#dc2626", valid: "#16a34a", selected: "#38bdf8" };

export interface JackProps {
  jack: JackRef;
  label: string;
  status: PortStatus;
  light: boolean;
  /** The access VLAN's colour in the VLAN sub-view ("" for none); undefined in the status sub-view. */
  vlanColor?: string;
  peer?: { text: string; placement: "above" | "below" | null };
  title: string;
  ring: JackRing;
  /** The connector's icon, drawn inside the box. */
  icon?: ReactNode;
  labelStyle?: { fontSize?: number; color?: string };
  peerStyle?: { fontSize?: number; color?: string };
  /** None on printed pages. */
  onPress?(event: ReactPointerEvent, jack: JackRef): void;
}

export function Jack({ jack, label, status, light, vlanColor, peer, title, ring, icon, labelStyle, peerStyle, onPress }: JackProps) {
  const style = PORT_STATUS_STYLES[status];
  const statusFill = light && style.lightFill ? style.lightFill : style.fill;
  const fill = vlanColor === undefined ? statusFill : vlanColor || "transparent";
  const border = ring ? RING_COLOURS[ring] : style.ring;
  const peerText = peer && peer.placement && (
    <span className="io-jack-peer" style={peerStyle}>
      {peer.text}
    </span>
  );
  return (
    <div
      className="io-jack"
      data-role="io-jack"
      data-jack=""
      data-device-id={jack.deviceId}
      data-port-id={jack.portId}
      data-port-type={jack.type}
      data-status={status}
      data-ring={ring ?? undefined}
      title={title}
      onPointerDown={onPress ? (event) => onPress(event, jack) : undefined}
    >
      {peer?.placement === "above" && peerText}
      <span className="io-jack-box" style={{ background: fill, borderColor: border, borderWidth: ring === "selected" ? 2.5 : 2 }}>
        {icon}
        {vlanColor !== undefined && <span className="io-jack-dot" style={{ background: statusFill }} />}
      </span>
      <span className="io-jack-label" style={labelStyle}>
        {label}
      </span>
      {peer?.placement === "below" && peerText}
    </div>
  );
}
