// A jack's connector icon: the port's connector face fitted into the jack box, drawn once per face,
// colour and box and kept.
import { renderFittedPortFace } from "../../deviceRenderer/portFaceSvg";
import type { SvgNode } from "../../deviceRenderer/svgTree";
import type { PortShapeLayer } from "../../library/faceGeometry";
import { portFaceLayers } from "../../library/portFaces";
import type { PortTypeTable } from "../../library/signalTypes";
import type { Port } from "../../model/records";
import { svgToReact } from "../svgToReact";

type Box = { x: number; y: number; width: number; height: number };

const drawn = new WeakMap<readonly PortShapeLayer[], Map<string, SvgNode | null>>();

/** The icon of the port's connector in `box`; null when its signal type draws no face. */
export function jackIconNode(signalTypes: PortTypeTable, port: Port, box: Box): SvgNode | null {
  const type = signalTypes.get(port.type);
  const layers = portFaceLayers(type, port);
  let byKey = drawn.get(layers);
  if (!byKey) drawn.set(layers, (byKey = new Map<string, SvgNode | null>()));
  const key = `${type.color ?? ""}|${box.x},${box.y},${box.width},${box.height}`;
  if (!byKey.has(key)) byKey.set(key, renderFittedPortFace(layers, box, type.color));
  return byKey.get(key) ?? null;
}

const SCREEN_BOX: Box = { x: 0, y: 0, width: 20, height: 14 };

/** The icon inside a jack box on screen. */
export function JackIcon({ signalTypes, port }: { signalTypes: PortTypeTable; port: Port }) {
  const node = jackIconNode(signalTypes, port, SCREEN_BOX);
  if (!node) return null;
  return (
    <svg className="io-jack-icon" data-role="io-jack-icon" viewBox={`0 0 ${SCREEN_BOX.width} ${SCREEN_BOX.height}`} aria-hidden="true">
      {svgToReact(node)}
    </svg>
  );
}
