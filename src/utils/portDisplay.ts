// Port order and the names ports are shown by: a label shared by several ports gets a number, and
// the side when the ports sharing it sit on different sides.
import { markForTranslation, translate } from "../i18n";
import { storedText, type Port } from "../model/records";
import { compareNatural } from "./naturalOrder";

export interface PortDisplay {
  id: string;
  port: Port;
  label: string;
  display: string;
}

const SIDE_RANK: Readonly<Record<string, number>> = { left: 0, top: 1, bottom: 2, right: 3 };
const SIDE_WORDS: Readonly<Record<string, string>> = {
  left: markForTranslation("Sinistra"),
  right: markForTranslation("Destra"),
  top: markForTranslation("Alto"),
  bottom: markForTranslation("Basso"),
};

const sideRank = (side: unknown) => (typeof side === "string" && Object.hasOwn(SIDE_RANK, side) ? SIDE_RANK[side]! : 4);
const labelOf = (port: Port) => (typeof port.label === "string" ? port.label : "");

export function sideWord(side: unknown): string {
  // i18n-marked: the words of SIDE_WORDS
  return typeof side === "string" && Object.hasOwn(SIDE_WORDS, side) ? translate(SIDE_WORDS[side]!) : storedText(side);
}

/** By `order` when every port has a finite one, else by label, side and stored position. */
export function sortPorts<P extends Port>(ports: readonly P[]): P[] {
  const indexed = ports.map((port, index) => ({ port, index }));
  const ordered = ports.length > 0 && ports.every((port) => typeof port.order === "number" && Number.isFinite(port.order));
  indexed.sort((a, b) =>
    ordered
      ? (a.port.order as number) - (b.port.order as number) || a.index - b.index
      : compareNatural(labelOf(a.port), labelOf(b.port)) || sideRank(a.port.side) - sideRank(b.port.side) || a.index - b.index,
  );
  return indexed.map((entry) => entry.port);
}

export function portDisplayNames(ports: readonly Port[]): PortDisplay[] {
  const sorted = sortPorts(ports);
  const byLabel = new Map<string, Port[]>();
  for (const port of sorted) {
    const group = byLabel.get(labelOf(port));
    if (group) group.push(port);
    else byLabel.set(labelOf(port), [port]);
  }
  const counters = new Map<string, number>();
  return sorted.map((port) => {
    const label = labelOf(port);
    const group = byLabel.get(label)!;
    if (group.length === 1) return { id: port.id, port, label, display: label };
    const manySides = new Set(group.map((entry) => entry.side)).size > 1;
    const counterKey = manySides ? `${label}\u0000${String(port.side)}` : label;
    const number = (counters.get(counterKey) ?? 0) + 1;
    counters.set(counterKey, number);
    const display = manySides ? `${label} · ${sideWord(port.side)} ${number}` : `${label} · ${number}`;
    return { id: port.id, port, label, display: display.replace(/\s+/g, " ") };
  });
}

export function portDisplayName(ports: readonly Port[], portId: string): string | null {
  return portDisplayNames(ports).find((entry) => entry.id === portId)?.display ?? null;
}
