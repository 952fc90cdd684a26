import { describe, expect, it, vi } from "vitest";
import { actionSeed, auditEventId, counterId, customVlanId, ID_PREFIXES, newId, timeId, uuidId, type IdKind } from "./ids";

const BASE36 = "[0-9a-z]";
const UUID = "[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}";
const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

function shapeOf(prefix: string, form: string): RegExp {
  const p = escape(prefix);
  if (form === "counter") return new RegExp(`^${p}-[1-9][0-9]*-${BASE36}{0,5}$`);
  if (form === "time") return new RegExp(`^${p}-${BASE36}+-${BASE36}{0,4}$`);
  return new RegExp(`^${p}-${UUID}$`);
}

describe("identifiers", () => {
  it.each(Object.entries(ID_PREFIXES))("%s ids have their prefix and form", (kind, { prefix, form }) => {
    expect(newId(kind as IdKind)).toMatch(shapeOf(prefix, form));
  });

  it("uses the prefixes stored documents already carry", () => {
    const prefixes = Object.fromEntries(Object.entries(ID_PREFIXES).map(([kind, entry]) => [kind, entry.prefix]));
    expect(prefixes).toMatchObject({
      device: "dev",
      connection: "cbl",
      kitInstance: "kitinst",
      rackAccessory: "acc",
      dinAccessory: "dinacc",
      printArea: "capwin",
      zone: "zone",
      dinPanel: "panel",
      junction: "layoutjunction",
      physicalCableType: "pct",
      branch: "branch",
      cableSegment: "cseg",
      issueComment: "cmt",
      networkInterface: "nif",
      revision: "rev",
    });
  });

  it("counts counter ids across prefixes and keeps them distinct", () => {
    const first = counterId("dev");
    const second = counterId("cbl");
    const n = Number(first.split("-")[1]);
    expect(Number(second.split("-")[1])).toBe(n + 1);
    const many = new Set(Array.from({ length: 2000 }, () => counterId("dev")));
    expect(many.size).toBe(2000);
  });

  it("restarts the counter after a page reload, staying distinct through the random part", async () => {
    vi.resetModules();
    const reloaded = await import("./ids");
    const ids = Array.from({ length: 50 }, () => reloaded.counterId("dev"));
    expect(ids[0]).toMatch(/^dev-1-/);
    vi.resetModules();
    const again = await import("./ids");
    const later = Array.from({ length: 50 }, () => again.counterId("dev"));
    expect(later[0]).toMatch(/^dev-1-/);
    // The same counters, told apart by their random characters.
    expect(later.filter((id) => ids.includes(id))).toEqual([]);
  });

  it("writes the time in base 36", () => {
    const now = Date.UTC(2025, 0, 2, 3, 4, 5);
    expect(timeId("zone", now)).toMatch(new RegExp(`^zone-${now.toString(36)}-${BASE36}{0,4}$`));
    expect(uuidId("rev")).toMatch(shapeOf("rev", "uuid"));
  });

  it("numbers audit events of one action from the second on", () => {
    const seed = actionSeed(36 ** 8);
    expect(seed).toMatch(/^100000000-[0-9a-z]{0,6}$/);
    expect(auditEventId(seed)).toBe(`evt-${seed}`);
    expect(auditEventId(seed, 1)).toBe(`evt-${seed}-1`);
    expect(auditEventId(seed, 2)).toBe(`evt-${seed}-2`);
  });

  it("numbers VLANs added by hand with their own counter", () => {
    const a = customVlanId(1000);
    const b = customVlanId(1000);
    expect(a).toMatch(/^vlan-custom-rs-\d+$/);
    expect(a).not.toBe(b);
  });
});
