import { describe, expect, it } from "vitest";
import { getPortTypes } from "../library/signalTypes";
import type { Zone } from "../model/catalogRecords";
import type { CableCodeTemplate, Connection, Device, Port } from "../model/records";
import { planWiringCopy } from "./wiringCopy";

const zones: Zone[] = [
  { id: "zA", name: "Sala A" },
  { id: "zB", name: "Sala B" },
] as Zone[];

const lan = (n: number, type = "lan"): Port => ({ id: `p${n}`, label: String(n), type, side: "top", offset: n / 10 });
const PORTS: Record<string, Port[]> = {
  amp: [lan(1, "speaker"), lan(2, "speaker")],
  sw: [1, 2, 3, 4, 5].map((n) => lan(n)),
  cam: [lan(1)],
  spk: [lan(1, "speaker")],
};
const device = (id: string, typeId: string, zoneId: string): Device => ({ id, typeId, label: id, x: 0, y: 0, zoneId, zone: zones.find((z) => z.id === zoneId)!.name });
const cable = (id: string, from: string, fromPort: string, to: string, toPort: string, extra: Partial<Connection> = {}): Connection => ({
  id,
  fromDeviceId: from,
  fromPortId: fromPort,
  toDeviceId: to,
  toPortId: toPort,
  type: "lan",
  code: id,
  ...extra,
});
const plan = (devices: Device[], connections: Connection[], template: CableCodeTemplate | null = null) =>
  planWiringCopy(devices, connections, "zA", "zB", zones, { signalTypes: getPortTypes(), portsOf: (d) => PORTS[d.typeId]!, settings: { cableCodeTemplate: template } });

describe("the wiring copy planner", () => {
  const source = [device("swA", "sw", "zA"), device("camA", "cam", "zA")];
  const target = [device("swB", "sw", "zB"), device("camB", "cam", "zB")];

  it("replicates a zone's cable onto the matching devices, on the same ports", () => {
    const result = plan([...source, ...target], [cable("c1", "swA", "p3", "camA", "p1")]);
    expect(result.ok).toBe(true);
    expect(result.creatable).toEqual([
      expect.objectContaining({ fromDeviceId: "swB", fromPortId: "p3", toDeviceId: "camB", toPortId: "p1", fromZoneId: "zB", toZoneId: "zB", fromPortMoved: false, sourceConnectionId: "c1" }),
    ]);
  });

  it("takes the nearest free numbered port when the same one is taken, the lower number first", () => {
    const result = plan([...source, ...target, device("x", "spk", "zB")], [cable("c1", "swA", "p3", "camA", "p1"), cable("busy", "swB", "p3", "x", "p1")]);
    expect(result.creatable[0]).toMatchObject({ fromPortId: "p2", fromPortMoved: true });
  });

  it("counts planned cables as using their ports", () => {
    const result = plan([...source, ...target], [cable("c1", "swA", "p3", "camA", "p1"), cable("c2", "swA", "p4", "camA", "p1")]);
    // The camera has one port: the second cable finds none and blocks the copy.
    expect(result.creatable).toHaveLength(1);
    expect(result.ok).toBe(false);
    expect(result.blocked[0]!.reason).toBe('nessuna porta libera di tipo "lan" su "camB": il cavo non può essere copiato');
  });

  it("skips cables of two identical devices without blocking, and split cables and cables landing on one device", () => {
    const twins = [device("amp1", "amp", "zA"), device("amp2", "amp", "zA"), device("spkA", "spk", "zA"), device("ampB", "amp", "zB"), device("spkB", "spk", "zB")];
    const result = plan(twins, [
      cable("c1", "amp1", "p1", "spkA", "p1", { type: "speaker" }),
      cable("c2", "spkA", "p1", "ampB", "p2", { type: "speaker", toEndpoints: [{ deviceId: "spkB", portId: "p1" }] }),
    ]);
    expect(result.ok).toBe(true);
    expect(result.skipped.map((entry) => [entry.connection.id, entry.blocking])).toEqual([
      ["c1", false],
      ["c2", false],
    ]);
    expect(result.skipped[0]!.reason).toBe('più di un dispositivo dello stesso tipo in "Sala A" — non è chiaro quale replicare');
  });

  it("blocks on a port the source device no longer has", () => {
    const result = plan([...source, ...target], [cable("c1", "swA", "gone", "camA", "p1")]);
    expect(result.ok).toBe(false);
    expect(result.blocked[0]!.reason).toBe("la porta di origine non esiste più: impossibile trovare una porta compatibile");
  });

  it("blocks a cable whose code the template cannot make (the zones have no code), saying it cannot be copied", () => {
    const result = plan([...source, ...target], [cable("c1", "swA", "p3", "camA", "p1")], { tokens: ["SRC_ZONE", "N"], separator: "-", pad: 2 });
    expect(result.ok).toBe(false);
    expect(result.creatable).toEqual([]);
    expect(result.skipped).toEqual([expect.objectContaining({ blocking: true, reason: 'Impossibile copiare il cavo: manca il codice per "Zona partenza".' })]);
  });
});
