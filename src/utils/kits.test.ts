import { describe, expect, it } from "vitest";
import type { CompositeComponent, Device, DeviceType, KitInstance } from "../model/records";
import { checkKits, compositeCycle, unfilledKitRoles, validateCompositeType, validateCompositeTypeStrict, validateKitInstance } from "./kits";

const type = (id: string, compositeComponents?: CompositeComponent[]): DeviceType => ({ id, name: id, ports: [], ...(compositeComponents ? { compositeComponents } : {}) });
const part = (role: string, deviceTypeId: string): CompositeComponent => ({ role, deviceTypeId });
const LIBRARY = [type("cam"), type("sw"), type("kit-inner", [part("A", "cam"), part("B", "sw")])];

describe("composite products", () => {
  it.each<[string, DeviceType, string[]]>([
    ["a plain product", type("cam"), []],
    ["a valid kit", type("kit", [part("Cam", "cam"), part("Switch", "sw")]), []],
    ["one component", type("kit", [part("Cam", "cam")]), ["too-few-components"]],
    ["roles differing only in case", type("kit", [part("A", "cam"), part(" a ", "sw")]), ["duplicate-role"]],
    ["a blank role and no type", type("kit", [part(" ", "cam"), part("B", "")]), ["missing-role", "missing-device-type"]],
    ["itself as component", type("kit", [part("A", "cam"), part("B", "kit")]), ["self-reference", "cycle"]],
    ["a kit as component", type("kit", [part("A", "cam"), part("B", "kit-inner")]), ["composite-child"]],
  ])("%s", (_name, product, issues) => {
    const result = validateCompositeType(product, LIBRARY);
    expect(result.issues.map((issue) => issue.type)).toEqual(issues);
    expect(result.valid).toBe(issues.length === 0);
  });

  it("accepts an unknown component type, except when the kit is added to a project", () => {
    const product = type("kit", [part("A", "cam"), part("B", "elsewhere")]);
    expect(validateCompositeType(product, LIBRARY)).toMatchObject({ valid: true, issues: [{ type: "unresolved-component", blocking: false }] });
    expect(validateCompositeTypeStrict(product, LIBRARY)).toMatchObject({ valid: false, issues: [{ type: "unresolved-component", blocking: true }] });
  });

  it("finds a cycle through the product being edited", () => {
    const library = [type("x", [part("A", "y"), part("B", "cam")]), type("y", [part("A", "x"), part("B", "cam")])];
    expect(compositeCycle(library[0]!, library)).toEqual(["x", "y", "x"]);
  });
});

describe("kit instances", () => {
  const kit = (fields: Partial<KitInstance> = {}): KitInstance => ({ id: "kit-1", productTypeId: "p", code: null, components: [{ role: "A", deviceId: "d1" }, { role: "B", deviceId: "d2" }], ...fields });
  const member = (id: string, kitInstanceId: string | undefined, kitRole: string): Device => ({ id, typeId: "t", label: id, x: 0, y: 0, kitInstanceId, kitRole });

  it("reports the shape of an instance", () => {
    expect(validateKitInstance("x").issues).toEqual(["not-an-object"]);
    expect(validateKitInstance({ components: {} }).issues).toEqual(["missing-id", "components-not-array"]);
    const broken = { id: "k", components: [{ role: "A", deviceId: "d1" }, { role: "A", deviceId: "d1" }, { role: "", deviceId: "" }, { role: "C", deviceId: null }] };
    expect(validateKitInstance(broken).issues).toEqual(["component-1-duplicate-deviceId", "component-1-duplicate-role", "component-2-missing-role", "component-2-missing-deviceId"]);
    expect(unfilledKitRoles(broken as KitInstance)).toEqual(["C"]);
  });

  it("finds every broken link between kits and devices", () => {
    const devices = [member("d1", "kit-1", "A"), member("d2", "kit-1", "X"), member("d3", "kit-gone", "A"), member("d4", "kit-1", "C")];
    const findings = checkKits(devices, [kit(), kit({ id: "kit-2", components: [{ role: "A", deviceId: "d1" }, { role: "B", deviceId: "d9" }] })]);
    expect(findings).toEqual([
      { type: "role-mismatch", kitInstanceId: "kit-1", deviceId: "d2", expectedRole: "B", actualRole: "X" },
      { type: "missing-device", kitInstanceId: "kit-2", deviceId: "d9", role: "B" },
      { type: "orphan-device-link", kitInstanceId: "kit-gone", deviceId: "d3" },
      { type: "unlisted-device-link", kitInstanceId: "kit-1", deviceId: "d4" },
      { type: "device-in-multiple-kits", deviceId: "d1", kitInstanceIds: ["kit-1", "kit-2"] },
    ]);
    expect(checkKits([member("d1", "kit-1", "A"), member("d2", "kit-1", "B")], [kit()])).toEqual([]);
  });
});
