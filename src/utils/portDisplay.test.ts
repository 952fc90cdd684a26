import { describe, expect, it } from "vitest";
import type { Port } from "../model/records";
import { portDisplayName, portDisplayNames, sortPorts } from "./portDisplay";

const port = (id: string, label: string, side: Port["side"] = "left", extra: Partial<Port> = {}): Port => ({ id, label, type: "audio", side, offset: 0.5, ...extra });

describe("port names", () => {
  it.each<[string, Port[], string[]]>([
    ["one label on two sides", [port("a", "In", "right"), port("b", "In", "left")], ["In · Sinistra 1", "In · Destra 1"]],
    ["three on one side", [port("a", "Out"), port("b", "Out"), port("c", "Out")], ["Out · 1", "Out · 2", "Out · 3"]],
    ["unique labels as they are, runs of blanks collapsed when numbered", [port("a", "LAN"), port("b", "A  B"), port("c", "A  B")], ["A B · 1", "A B · 2", "LAN"]],
  ])("%s", (_name, ports, names) => {
    expect(portDisplayNames(ports).map((entry) => entry.display)).toEqual(names);
  });

  it("orders by 'order' when every port has one, else naturally by label, then side", () => {
    expect(sortPorts([port("a", "IN 10"), port("b", "IN 2"), port("c", "in 2", "top")]).map((entry) => entry.id)).toEqual(["b", "c", "a"]);
    expect(sortPorts([port("a", "B", "left", { order: 2 }), port("b", "A", "left", { order: 1 })]).map((entry) => entry.id)).toEqual(["b", "a"]);
    expect(portDisplayName([port("a", "In"), port("b", "In")], "b")).toBe("In · 2");
    expect(portDisplayName([port("a", "In")], "zzz")).toBeNull();
  });
});
