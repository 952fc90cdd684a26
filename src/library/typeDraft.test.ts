import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DeviceType, Port } from "../model/records";
import { getLiveDeviceType } from "./deviceLibrary";
import { createMemoryLibraryStore, installLibraryStore, libraryStore, type LibraryStore } from "./libraryStore";
import { flushAllTypeVersions, hasPendingTypeVersion, saveCustomType, typeHistory } from "./libraryWrites";
import { canCreateQuickDevice, QUICK_FORM_DEFAULTS, quickDeviceRecord } from "./quickDevice";
import { copyIntent, copyPlan } from "./typeCopy";
import { changeDraft, draftedType, draftHasChanges, EMPTY_DRAFT, mergePorts, saveTypeDraft, withIntent, type SaveDeps } from "./typeDraft";

const port = (id: string, label = id): Port => ({ id, label, type: "any", side: "right", offset: 0.5 });
const TYPE: DeviceType = { id: "custom-box", name: "Box", width: 120, height: 60, ports: [port("a"), port("b")] };
const deps = (overrides: Partial<SaveDeps> = {}): SaveDeps => ({ allTypes: () => [TYPE], scope: () => "acct:u", saveError: () => null, ...overrides });

beforeEach(() => {
  vi.useFakeTimers();
  installLibraryStore(createMemoryLibraryStore());
});
afterEach(() => {
  flushAllTypeVersions();
  vi.useRealTimers();
});

describe("draft", () => {
  it("keeps only fields that differ and the ports as they were at their first change", () => {
    let draft = changeDraft(EMPTY_DRAFT, TYPE, { name: "Box 2", width: 120 });
    expect(draft.fields).toEqual({ name: "Box 2" });
    expect(draft.portBase).toBeNull();
    draft = changeDraft(draft, TYPE, { ports: [port("a")] });
    draft = changeDraft(draft, { ...TYPE, ports: [port("z")] }, { ports: [] });
    expect(draft.portBase).toEqual(TYPE.ports);
    draft = changeDraft(draft, TYPE, { name: "Box" });
    expect(Object.keys(draft.fields)).toEqual(["ports"]);
    expect(draftedType(TYPE, draft).ports).toEqual([]);
    expect(draftHasChanges(changeDraft(EMPTY_DRAFT, TYPE, { ports: TYPE.ports }))).toBe(false);
  });
});

describe("port merge", () => {
  const a = port("a");
  const a2 = port("a", "A changed");
  const a3 = port("a", "A elsewhere");
  const b = port("b");
  const c = port("c");
  const d = port("d");
  it.each([
    ["another tab's new port kept", [a, b], [a, b, c], [a2, b], { ok: true, ports: [a2, b, c] }],
    ["the draft's new port after the library's", [a, b], [a, b, c], [a, b, d], { ok: true, ports: [a, b, c, d] }],
    ["a port changed on both sides named", [a, b], [a3, b], [a2, b], { ok: false, portId: "a" }],
    ["both sides changed alike", [a, b], [a2, b], [a2, b], { ok: true, ports: [a2, b] }],
    ["removed in the library, untouched here", [a, b], [b], [a, b, d], { ok: true, ports: [b, d] }],
    ["removed here, untouched there", [a, b], [a, b], [b], { ok: true, ports: [b] }],
    ["removed there, changed here", [a, b], [b], [a2, b], { ok: false, portId: "a" }],
    ["removed here, changed there", [a, b], [a3, b], [b], { ok: false, portId: "a" }],
    ["duplicate ids", [a, b], [a, a], [a], { ok: false, portId: "?" }],
    ["an empty id", [a], [a], [{ ...b, id: "" }], { ok: false, portId: "?" }],
  ])("%s", (_, base, library, draft, outcome) => {
    expect(mergePorts(base, library, draft)).toEqual(outcome);
  });
});

describe("save", () => {
  it("with no changes saves nothing", () => {
    expect(saveTypeDraft(TYPE.id, EMPTY_DRAFT, deps())).toEqual({ ok: true, draft: EMPTY_DRAFT, wrote: false });
  });

  it("shows every failed check together and writes nothing", () => {
    saveCustomType(TYPE);
    const draft = changeDraft(EMPTY_DRAFT, TYPE, { name: "  ", compositeComponents: [{ role: "only", deviceTypeId: "nowhere" }] });
    const outcome = saveTypeDraft(TYPE.id, draft, deps());
    expect(outcome).toMatchObject({
      ok: false,
      errors: ["Il nome del dispositivo è obbligatorio.", "La definizione del prodotto composito non è valida: correggi i componenti segnalati."],
    });
    expect(getLiveDeviceType(TYPE.id)?.name).toBe("Box");
  });

  it("an unknown type cannot be saved", () => {
    expect(saveTypeDraft("custom-gone", changeDraft(EMPTY_DRAFT, TYPE, { name: "X" }), deps())).toMatchObject({ ok: false, errors: ["Tipo dispositivo non trovato in questa libreria."] });
  });

  it("merges another tab's new port, writes with its version at once and clears the draft", () => {
    saveCustomType(TYPE);
    const draft = changeDraft(EMPTY_DRAFT, TYPE, { name: "Box 2", ports: [port("a", "A!"), port("b")] });
    saveCustomType({ ...TYPE, ports: [...TYPE.ports, port("c")] });
    const outcome = saveTypeDraft(TYPE.id, draft, deps());
    expect(outcome).toEqual({ ok: true, draft: EMPTY_DRAFT, wrote: true });
    expect(getLiveDeviceType(TYPE.id)?.ports.map((p) => p.label)).toEqual(["A!", "b", "c"]);
    expect(hasPendingTypeVersion(TYPE.id)).toBe(false);
    expect(typeHistory(TYPE.id).at(-1)?.snapshot.name).toBe("Box 2");
  });

  it("a port changed on both sides names it and keeps the draft", () => {
    saveCustomType(TYPE);
    const draft = changeDraft(EMPTY_DRAFT, TYPE, { ports: [port("a", "mine"), port("b")] });
    saveCustomType({ ...TYPE, ports: [port("a", "theirs"), port("b")] });
    const outcome = saveTypeDraft(TYPE.id, draft, deps());
    expect(outcome).toEqual({
      ok: false,
      errors: ["Le porte di questo prodotto sono state modificate altrove in modo incompatibile con la bozza (porta a): annulla le modifiche e riprova."],
      draft,
    });
  });

  it("a stale copy intent is dropped with its message; one on fields no longer in the draft is ignored", () => {
    const source: DeviceType = { id: "custom-src", name: "Src", width: 300, height: 60, ports: [port("a")] };
    saveCustomType(TYPE);
    saveCustomType(source);
    const plan = copyPlan(source, TYPE, ["dimensions"]);
    let draft = withIntent(changeDraft(EMPTY_DRAFT, TYPE, plan.patch), copyIntent(source, plan, "acct:u", TYPE.id));
    saveCustomType({ ...source, width: 310 });
    const outcome = saveTypeDraft(TYPE.id, draft, deps());
    expect(outcome.ok).toBe(false);
    expect(outcome.draft.intents).toEqual([]);
    expect(outcome.ok === false && outcome.errors[0]).toMatch(/^La copia da altro prodotto non è più aggiornata/);
    draft = withIntent(changeDraft(EMPTY_DRAFT, TYPE, { name: "Renamed" }), copyIntent(source, plan, "acct:u", TYPE.id));
    expect(saveTypeDraft(TYPE.id, draft, deps()).ok).toBe(true);
  });

  it.each([
    ["a new save error", (errors: { message: string }[]) => ({ saveError: () => errors.at(-1) ?? null }), "Salvataggio non riuscito: quota"],
    ["a refused write", () => ({}), "Salvataggio non riuscito: la libreria non ha accettato le modifiche."],
  ])("%s", (_, make, message) => {
    saveCustomType(TYPE);
    const errors: { message: string }[] = [];
    const store = createMemoryLibraryStore();
    const refusing: LibraryStore = {
      ...store,
      get: (kind, id) => (kind === "custom_device" && id === TYPE.id ? TYPE : store.get(kind, id)),
      put: (kind, id, data) => {
        errors.push({ message: "quota" });
        return kind === "device_type_history" ? store.put(kind, id, data) : false;
      },
    };
    installLibraryStore(refusing);
    const outcome = saveTypeDraft(TYPE.id, changeDraft(EMPTY_DRAFT, TYPE, { name: "New" }), deps(make(errors)));
    expect(outcome).toMatchObject({ ok: false, errors: [message] });
    expect(libraryStore.get("custom_device", TYPE.id)?.name).toBe("Box");
  });

  it("a catalogue type's changes become its override", () => {
    const id = "audio-mixer";
    const before = getLiveDeviceType(id)!;
    expect(saveTypeDraft(id, changeDraft(EMPTY_DRAFT, before, { width: 333 }), deps()).ok).toBe(true);
    expect(libraryStore.get("device_type_override", id)).toEqual({ width: 333 });
    expect(typeHistory(id).map((entry) => entry.snapshot.width)).toEqual([before.width, 333]);
  });
});

describe("quick form", () => {
  const now = Date.UTC(2026, 2, 5);
  it.each([
    ["Sala 1 / TX", `custom-sala-1-tx-${now.toString(36)}-4`],
    ["  ✦✦✦ ", `custom-device-${now.toString(36)}-4`],
  ])("%s names the id", (name, id) => {
    expect(quickDeviceRecord({ ...QUICK_FORM_DEFAULTS, name }, now, 4).id).toBe(id);
  });

  it("the page counter tells two devices of one millisecond apart", () => {
    const first = quickDeviceRecord({ ...QUICK_FORM_DEFAULTS, name: "A" }, now);
    const second = quickDeviceRecord({ ...QUICK_FORM_DEFAULTS, name: "A" }, now);
    expect(first.id).not.toBe(second.id);
  });

  it("rounds, keeps measures above 0 only, drops height and depth above 0 U; one generic port", () => {
    const form = { ...QUICK_FORM_DEFAULTS, name: " Rack amp ", width: 10.4, height: 80.6, ru: 1.6, wattsMax: -3, poeSupplyWatts: 0, poeDrawWatts: 12.5, physicalWidthMm: 440.2, physicalHeightMm: 88, physicalDepthMm: 300 };
    expect(quickDeviceRecord(form, now, 1)).toEqual({
      id: `custom-rack-amp-${now.toString(36)}-1`,
      name: "Rack amp",
      category: "custom",
      manufacturer: "Personalizzato",
      partNumber: "",
      width: 30,
      height: 81,
      color: "#334155",
      ru: 2,
      wattsMax: 0,
      poeDrawWatts: 13,
      physicalWidthMm: 440,
      ports: [{ id: "p1", label: "P1", type: "any", side: "right", offset: 0.5 }],
    });
    expect(quickDeviceRecord({ ...form, ru: 0 }, now, 1)).toMatchObject({ physicalHeightMm: 88, physicalDepthMm: 300 });
    expect(canCreateQuickDevice({ name: "   " })).toBe(false);
  });
});
