import { describe, expect, it } from "vitest";
import type { CompositeComponent, Device, DeviceType, KitInstance } from "../model/records";
import { validateCompositeType, validateCompositeTypeStrict, type CompositeIssue } from "./kits";
import { blockingIssueLines, componentTypeOptions, kitAddQuestion, kitAddRefusal, kitBlockOf, kitIssueMessage, kitOffQuestion } from "./kitTexts";

const type = (id: string, fields: Partial<DeviceType> = {}): DeviceType => ({ id, name: id, ports: [], ...fields });
const part = (role: string, deviceTypeId: string, label?: string): CompositeComponent => ({ role, deviceTypeId, ...(label ? { label } : {}) });
const LIBRARY = [type("tx", { manufacturer: "Acme", model: "T1" }), type("rx", { partNumber: "RX-9" }), type("inner", { compositeComponents: [part("A", "tx"), part("B", "rx")] })];

describe("kit definition messages", () => {
  it.each<[string, DeviceType, string[]]>([
    ["one component", type("kit", { compositeComponents: [part("TX", "tx")] }), ["Servono almeno 2 componenti (attualmente 1)."]],
    ["TX and ' tx '", type("kit", { compositeComponents: [part("TX", "tx"), part(" tx ", "rx")] }), ["Ruolo duplicato: \"tx\"."]],
    ["a blank role, no type", type("kit", { compositeComponents: [part(" ", "tx"), part("B", "")] }), ["Ruolo mancante.", "Tipo dispositivo non selezionato."]],
    ["itself", type("kit", { compositeComponents: [part("A", "tx"), part("B", "kit")] }), ["Un componente non può fare riferimento al prodotto stesso.", "Riferimento ciclico rilevato tra le definizioni composite."]],
    ["a kit inside", type("kit", { compositeComponents: [part("A", "tx"), part("B", "inner")] }), ["Il tipo selezionato è a sua volta un kit composito — non consentito."]],
  ])("%s", (_name, kit, messages) => {
    expect(validateCompositeType(kit, LIBRARY).issues.map(kitIssueMessage)).toEqual(messages);
  });

  it("names an unknown issue type generically", () => {
    expect(kitIssueMessage({ type: "something-else" } as unknown as CompositeIssue)).toBe("Errore di validazione.");
  });

  it("warns in the editor about a deleted component type but blocks adding, with the box lines and the refusal", () => {
    const kit = type("kit", { compositeComponents: [part("TX", "tx"), part("", "gone")] });
    const loose = validateCompositeType(kit, LIBRARY);
    expect(loose.valid).toBe(false); // the blank role blocks either way
    const onlyGone = type("kit", { compositeComponents: [part("TX", "tx"), part("RX", "gone")] });
    expect(validateCompositeType(onlyGone, LIBRARY)).toMatchObject({ valid: true, issues: [{ type: "unresolved-component", blocking: false }] });
    const strict = validateCompositeTypeStrict(onlyGone, LIBRARY);
    expect(blockingIssueLines(strict.issues, onlyGone.compositeComponents!)).toEqual(["RX — Tipo non disponibile: gone"]);
    const strictBlank = validateCompositeTypeStrict(kit, LIBRARY);
    expect(blockingIssueLines(strictBlank.issues, kit.compositeComponents!)).toEqual(["#2 — Ruolo mancante.", "#2 — Tipo non disponibile: gone"]);
    expect(kitAddRefusal(strictBlank.issues, kit.compositeComponents!)).toBe("Impossibile creare il kit: #2 — Ruolo mancante. #2 — Tipo non disponibile: gone");
  });

  it("asks before adding, with roles and labels, and before turning the kit off", () => {
    expect(kitAddQuestion(type("Kit HDMI", { compositeComponents: [part("TX", "tx", "Trasmettitore"), part("RX", "rx")] }))).toBe("Aggiungi kit \"Kit HDMI\"? Contiene: TX · Trasmettitore, RX.");
    expect(kitOffQuestion(0)).toBeNull();
    expect(kitOffQuestion(1)).toContain("dell’unico componente");
    expect(kitOffQuestion(3)).toContain("dei 3 componenti");
  });
});

describe("component type choice", () => {
  it("leaves out the kit and kits, filters on name, part number, maker or model, sorts by display text", () => {
    const types = [...LIBRARY, type("kit"), type("amp", { name: "Zeta amp" }), type("b", { name: "Beta", model: "X" })];
    expect(componentTypeOptions("kit", types, "").map((option) => option.text)).toEqual(["Beta — X", "rx · RX-9", "tx — Acme T1", "Zeta amp"]);
    expect(componentTypeOptions("kit", types, "rx-9").map((option) => option.id)).toEqual(["rx"]);
    expect(componentTypeOptions("kit", types, "ACME").map((option) => option.id)).toEqual(["tx"]);
  });
});

describe("kit block", () => {
  const device = (id: string, fields: Partial<Device> = {}): Device => ({ id, typeId: "t", label: `L-${id}`, x: 0, y: 0, ...fields });
  const kitType = type("kit", { name: "Kit HDMI", compositeComponents: [part("TX", "tx", "Trasmettitore"), part("RX", "rx")] });
  const kit = (fields: Partial<KitInstance> = {}): KitInstance => ({ id: "k1", productTypeId: "kit", code: "K-01", components: [{ role: "TX", deviceId: "d1" }, { role: "RX", deviceId: "d2" }], ...fields });
  const input = (kits: KitInstance[], devices: Device[], resolve: DeviceType | null = kitType) => ({
    device: devices[0]!,
    kitInstances: kits,
    devices,
    racks: [{ id: "r1", name: "Rack A" }],
    drawings: [{ id: "dw1", name: "Piano terra" }],
    resolveType: () => resolve,
  });

  it("names the kit from the type, else the code, else the product id, else the instance id", () => {
    const devices = [device("d1", { kitInstanceId: "k1", kitRole: "TX" }), device("d2", { kitInstanceId: "k1", kitRole: "RX" })];
    expect(kitBlockOf(input([kit()], devices))?.name).toBe("Kit HDMI");
    expect(kitBlockOf(input([kit()], devices, null))?.name).toBe("K-01");
    expect(kitBlockOf(input([kit({ code: null })], devices, null))?.name).toBe("kit");
    expect(kitBlockOf(input([], devices, null))?.name).toBe("k1");
    expect(kitBlockOf(input([kit()], [device("x")]))).toBeNull();
  });

  it("lists rows with rack and drawing, missing and invalid components", () => {
    const devices = [
      device("d1", { kitInstanceId: "k1", kitRole: "TX", rackId: "r1", rackPosition: 4 }),
      device("d3", { kitInstanceId: "k1", kitRole: "C", layoutDrawingId: "dw1" }),
    ];
    const block = kitBlockOf(input([kit({ components: [{ role: "TX", deviceId: "d1" }, { role: "RX", deviceId: null }, { role: "C", deviceId: "d3" }, { role: "D", deviceId: "gone" }] })], devices))!;
    expect(block).toMatchObject({ role: "TX", componentLabel: "Trasmettitore", missingRoles: ["RX"] });
    expect(block.rows).toEqual([
      { kind: "device", role: "TX", deviceId: "d1", label: "L-d1", self: true, rack: "Rack A · U4", drawing: "Non posizionato" },
      { kind: "missing", role: "RX" },
      { kind: "device", role: "C", deviceId: "d3", label: "L-d3", self: false, rack: "Non assegnato", drawing: "Disegno Piano terra" },
      { kind: "invalid", role: "D", deviceId: "gone" },
    ]);
  });
});

describe("kit block over the project's kit actions", async () => {
  const { createProjectApi } = await import("../project/api");
  const { testStore } = await import("../project/project.fixture");
  const blockOf = (state: { devices: readonly Device[]; kitInstances: readonly KitInstance[] }, id: string) =>
    kitBlockOf({ device: state.devices.find((entry) => entry.id === id)!, kitInstances: state.kitInstances, devices: state.devices, racks: [], drawings: [], resolveType: () => null });

  it("detaching the last device of a role lists the role missing on the other component", () => {
    const { store, environment } = testStore();
    const api = createProjectApi(store, { environment });
    api.detachKitComponent("kit-1", "k2");
    expect(blockOf(store.getState(), "k1")).toMatchObject({ missingRoles: ["B"], rows: [{ kind: "device", role: "A" }, { kind: "missing", role: "B" }] });
    expect(blockOf(store.getState(), "k2")).toBeNull();
  });

  it("refuses to duplicate a kit whose instance points at a device that is gone", () => {
    const { store, environment } = testStore();
    const api = createProjectApi(store, { environment });
    expect(api.duplicateKitInstance("kit-1")).toEqual({ ok: true });
    const broken = store.getState().kitInstances.map((kit) => (kit.id === "kit-1" ? { ...kit, components: [...kit.components, { role: "C", deviceId: "gone" }] } : kit));
    store.dispatch({ type: "LOAD_PROJECT", data: { ...store.getState(), kitInstances: broken } });
    expect(api.duplicateKitInstance("kit-1")).toMatchObject({ ok: false });
    expect(blockOf(store.getState(), "k1")?.rows.at(-1)).toEqual({ kind: "invalid", role: "C", deviceId: "gone" });
  });
});
