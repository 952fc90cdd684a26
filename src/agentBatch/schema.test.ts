import { describe, expect, it } from "vitest";
import { mintBatchIds, validateAgentBatch, type ValidatedBatch } from "./schema";

const addCam = (ref = "cam", extra: Record<string, unknown> = {}) => ({ op: "addDevice", ref, typeId: "ptz-camera", x: 10, y: 20, ...extra });
const rename = (extra: Record<string, unknown> = {}) => ({ op: "renameDevice", device: { id: "dev-1" }, label: "Nuovo", expect: { label: "Vecchio" }, ...extra });
const fields = (extra: Record<string, unknown>) => ({ op: "setConnectionFields", connection: { id: "cbl-1" }, ...extra });

describe("validateAgentBatch", () => {
  it.each([
    ["not an object", [], {}, ["bad_batch", null, ""]],
    ["an extra key", { ops: [addCam()], colour: 1 }, {}, ["bad_batch", null, ""]],
    ["an empty list", { ops: [] }, {}, ["bad_batch", null, "ops"]],
    ["201 ops", { ops: Array.from({ length: 201 }, (_, i) => addCam(`d${i}`)) }, {}, ["too_many_ops", null, "ops", 200]],
    ["a JSON text over 65,536 characters", { ops: Array.from({ length: 150 }, (_, i) => addCam(`d${String(i).padStart(31, "0")}`, { label: "x".repeat(120), typeId: "t".repeat(128), zoneId: "z".repeat(128), x: -99_999.123456789 })) }, {}, ["batch_too_large", null, "", 65536]],
    ["an op that is not an object", { ops: ["addDevice"] }, {}, ["bad_op", 0, ""]],
    ["an unknown op", { ops: [{ op: "deleteDevice" }] }, {}, ["unknown_op", 0, "op"]],
    ["creation without allowCreation, before its unknown keys", { ops: [{ op: "createZone", ref: "z", name: "Sala", colour: 1 }] }, {}, ["op_not_allowed", 0, "op"]],
    ["an unknown key", { ops: [addCam("cam", { colour: "red" })] }, {}, ["unknown_key", 0, ""]],
    ["a bad type id", { ops: [addCam("cam", { typeId: "has space" })] }, {}, ["bad_field", 0, "typeId"]],
    ["a missing coordinate", { ops: [{ op: "addDevice", ref: "cam", typeId: "t", y: 1 }] }, {}, ["bad_field", 0, "x,y"]],
    ["a coordinate too far", { ops: [addCam("cam", { x: 100_001 })] }, {}, ["bad_field", 0, "x,y"]],
    ["a label of 121 characters", { ops: [addCam("cam", { label: "x".repeat(121) })] }, {}, ["bad_field", 0, "label"]],
    ["a zone that is neither id nor ref", { ops: [addCam("cam", { zoneId: 5 })] }, {}, ["bad_field", 0, "zoneId"]],
    ["a zone ref naming a device", { ops: [addCam("a"), addCam("b", { zoneId: { ref: "a" } })] }, {}, ["wrong_ref_kind", 1, "zoneId", "a"]],
    ["a ref starting with a digit", { ops: [addCam("1cam")] }, {}, ["bad_ref", 0, "ref"]],
    ["a ref declared twice", { ops: [addCam("cam"), addCam("cam")] }, {}, ["duplicate_ref", 1, "ref", "cam"]],
    ["a device named by a connection's ref", { ops: [addCam("a"), addCam("b"), { op: "addConnection", ref: "c", from: { device: { ref: "a" }, port: "lan" }, to: { device: { ref: "b" }, port: "lan" } }, { op: "renameDevice", device: { ref: "c" }, label: "x" }] }, {}, ["wrong_ref_kind", 3, "device", "c"]],
    ["a ref only a later op declares", { ops: [{ op: "renameDevice", device: { ref: "cam" }, label: "x" }, addCam("cam")] }, {}, ["unknown_ref", 0, "device", "cam"]],
    ["a device ref with two keys", { ops: [rename({ device: { id: "a", ref: "b" } })] }, {}, ["bad_ref", 0, "device"]],
    ["an existing device without expect", { ops: [{ op: "renameDevice", device: { id: "dev-1" }, label: "Nuovo" }] }, {}, ["expect_required", 0, "expect"]],
    ["an expected label of null", { ops: [rename({ expect: { label: null } })] }, {}, ["expect_required", 0, "expect.label"]],
    ["expect with an extra key", { ops: [rename({ expect: { label: "", zoneId: null } })] }, {}, ["expect_required", 0, "expect"]],
    ["expect on a device of this batch", { ops: [addCam(), rename({ device: { ref: "cam" } })] }, {}, ["expect_not_allowed", 1, "expect"]],
    ["a zone change without its zone", { ops: [{ op: "setDeviceZone", device: { id: "d" }, expect: { zoneId: null } }] }, {}, ["bad_field", 0, "zoneId"]],
    ["setRackSlot out of a rack with a position", { ops: [{ op: "setRackSlot", device: { id: "d" }, rackId: null, rackPosition: 3, expect: { rackId: null, rackPosition: null } }] }, {}, ["bad_field", 0, "rackPosition"]],
    ["setRackSlot at position 61", { ops: [{ op: "setRackSlot", device: { id: "d" }, rackId: "r", rackPosition: 61, expect: { rackId: null, rackPosition: null } }] }, {}, ["bad_field", 0, "rackPosition"]],
    ["setRackSlot in a bad column, checked without a rack too", { ops: [{ op: "setRackSlot", device: { id: "d" }, rackId: null, rackColumn: "middle", expect: { rackId: null, rackPosition: null } }] }, {}, ["bad_field", 0, "rackColumn"]],
    ["a cable end with an extra key", { ops: [{ op: "addConnection", ref: "c", from: { device: { id: "a" }, port: "p", x: 1 }, to: { device: { id: "b" }, port: "p" } }] }, {}, ["bad_field", 0, "from"]],
    ["a cable's bad port", { ops: [{ op: "addConnection", ref: "c", from: { device: { id: "a" }, port: "p" }, to: { device: { id: "b" }, port: "p q" } }] }, {}, ["bad_field", 0, "to.port"]],
    ["no fields", { ops: [fields({ fields: {}, expect: {} })] }, {}, ["bad_field", 0, "fields"]],
    ["an unknown field", { ops: [fields({ fields: { colour: "red" }, expect: { colour: "blue" } })] }, {}, ["bad_field", 0, "fields"]],
    ["notes holding a tab", { ops: [fields({ fields: { notes: "a\tb" }, expect: { notes: null } })] }, {}, ["bad_field", 0, "fields.notes"]],
    ["a negative length", { ops: [fields({ fields: { lengthMeters: -1 }, expect: { lengthMeters: null } })] }, {}, ["bad_field", 0, "fields.lengthMeters"]],
    ["expect missing a field", { ops: [fields({ fields: { route: "A", notes: "B" }, expect: { route: null } })] }, {}, ["expect_required", 0, "expect"]],
    ["an expected route longer than agents read", { ops: [fields({ fields: { route: "A" }, expect: { route: "x".repeat(201) } })] }, {}, ["expect_required", 0, "expect.route"]],
    ["a floor of spaces", { ops: [{ op: "createFloor", ref: "f", name: "   " }] }, { allowCreation: true }, ["bad_field", 0, "name"]],
    ["a rack of 61 units", { ops: [{ op: "createRack", ref: "r", name: "R", totalU: 61 }] }, { allowCreation: true }, ["bad_field", 0, "totalU"]],
  ])("refuses %s", (_name, input, options, [code, opIndex, path, detail]) => {
    const result = validateAgentBatch(input, options);
    expect(result).toEqual({ ok: false, error: { code, opIndex, path, ...(detail === undefined ? {} : { detail }) } });
  });

  it("normalises what it accepts: trimmed texts, defaults, containers, refs in declaration order", () => {
    const result = validateAgentBatch(
      {
        ops: [
          { op: "createFloor", ref: "f1", name: " Piano 1 " },
          { op: "createZone", ref: "z1", name: "Sala", floorName: "Piano 1" },
          { op: "createRack", ref: "r1", name: "Rack A" },
          addCam("cam", { label: `  ${"x".repeat(120)}  `, zoneId: { ref: "z1" } }),
          addCam("cam2", { zoneId: { id: "zone-7" } }),
          { op: "setRackSlot", device: { ref: "cam" }, rackId: { ref: "r1" }, rackPosition: 3 },
          { op: "setRackSlot", device: { id: "dev-9" }, rackId: null, rackColumn: "left", expect: { rackId: "rack-1", rackPosition: 70 } },
          { op: "renameDevice", device: { id: "dev-1" }, label: "Nuovo", expect: { label: "" } },
          fields({ fields: { notes: "riga 1\nriga 2", lengthMeters: 0, revision: null }, expect: { notes: "a\tb\nc", lengthMeters: -3, revision: null } }),
        ],
      },
      { allowCreation: true },
    );
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    expect(Object.entries(result.batch.refs)).toEqual([
      ["f1", "floor"],
      ["z1", "zone"],
      ["r1", "rack"],
      ["cam", "device"],
      ["cam2", "device"],
    ]);
    expect(result.batch.ops).toEqual([
      { op: "createFloor", ref: "f1", name: "Piano 1", code: "" },
      { op: "createZone", ref: "z1", name: "Sala", floorName: "Piano 1", code: "" },
      { op: "createRack", ref: "r1", name: "Rack A", totalU: 42, zoneName: "" },
      { op: "addDevice", ref: "cam", typeId: "ptz-camera", label: "x".repeat(120), x: 10, y: 20, zoneId: { ref: "z1" } },
      { op: "addDevice", ref: "cam2", typeId: "ptz-camera", x: 10, y: 20, zoneId: "zone-7" },
      { op: "setRackSlot", device: { ref: "cam" }, rackId: { ref: "r1" }, rackPosition: 3, rackColumn: "full" },
      // Out of a rack the column is full whatever was asked; the expected position is what agents read.
      { op: "setRackSlot", device: { id: "dev-9" }, rackId: null, rackPosition: null, rackColumn: "full", expect: { rackId: "rack-1", rackPosition: 70 } },
      { op: "renameDevice", device: { id: "dev-1" }, label: "Nuovo", expect: { label: "" } },
      fields({ fields: { notes: "riga 1\nriga 2", lengthMeters: 0, revision: null }, expect: { notes: "a\tb\nc", lengthMeters: -3, revision: null } }),
    ]);
  });

  it("takes expected texts as long as agents read them, never the tighter limits of new values", () => {
    const long = "y".repeat(200);
    const accepted = validateAgentBatch({ ops: [rename({ expect: { label: long } }), fields({ fields: { revision: "B" }, expect: { revision: "r".repeat(64) } })] });
    expect(accepted.ok).toBe(true);
    const refused = validateAgentBatch({ ops: [rename({ label: long, expect: { label: "" } })] });
    expect(refused).toMatchObject({ ok: false, error: { code: "bad_field", path: "label" } });
  });
});

describe("mintBatchIds", () => {
  const batch: ValidatedBatch = { ops: [], refs: { a: "device", b: "connection" } };

  it("mints in declaration order and freezes the result", () => {
    const calls: string[] = [];
    const ids = mintBatchIds({ ...batch, refs: { ...batch.refs } }, (kind, ref) => {
      calls.push(`${kind}:${ref}`);
      return `${kind.slice(0, 3)}_${ref}`;
    });
    expect(ids).toEqual({ a: "dev_a", b: "con_b" });
    expect(Object.isFrozen(ids)).toBe(true);
    expect(calls).toEqual(["device:a", "connection:b"]);
  });

  it.each([
    ["repeats an id", () => "dev_1"],
    ["answers something that is no id", (_kind: string, ref: string) => (ref === "b" ? "has space" : "ok")],
  ])("throws when the mint %s", (_name, mint) => {
    expect(() => mintBatchIds({ ...batch, refs: { ...batch.refs } }, mint)).toThrow("mint produced an unusable id");
  });
});
