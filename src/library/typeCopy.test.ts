import { describe, expect, it } from "vitest";
import type { DeviceType, Port } from "../model/records";
import { applyCopy, checkCopyIntent, copyIntent, copyPlan, copyPreviewLines, DEFAULT_COPY_GROUPS, toggleCopyGroup, type CopyGroup } from "./typeCopy";

const port = (id: string, side: Port["side"], offset: number, extra: Partial<Port> = {}): Port => ({ id, label: id.toUpperCase(), type: "lan", side, offset, ...extra });
const SOURCE: DeviceType = {
  id: "src",
  name: "Switch",
  width: 200,
  height: 80,
  ru: 1,
  physicalWidthMm: 440,
  wattsMax: 30,
  ports: [port("p1", "right", 0.3), port("p2", "right", 0.6), port("p3", "left", 0.5, { label: "Uplink" }), port("p3", "left", 0.9)],
};
const TARGET: DeviceType = { id: "tgt", name: "Target", width: 120, height: 80, ports: [port("p1", "right", 0.9), port("p2", "right", 0.2, { label: "Other" })] };
const ALL: CopyGroup[] = ["dimensions", "rack", "physical", "ports", "power"];

describe("copy plan", () => {
  it("copies different finite values, lists absent ones, adds only new ports with fresh offsets", () => {
    const plan = copyPlan(SOURCE, TARGET, ALL);
    expect(plan.blocked).toBeNull();
    expect(plan.changes.map((change) => [change.field, change.from, change.to])).toEqual([
      ["width", 120, 200],
      ["ru", undefined, 1],
      ["physicalWidthMm", undefined, 440],
      ["wattsMax", undefined, 30],
    ]);
    expect(plan.skipped.map((entry) => entry.field)).toEqual(["physicalHeightMm", "physicalDepthMm", "poeSupplyWatts", "poeDrawWatts"]);
    expect(plan.ports.alreadyPresent.map((p) => p.id)).toEqual(["p1"]);
    expect(plan.ports.conflicting.map((p) => p.id)).toEqual(["p2"]);
    expect(plan.ports.added).toEqual([{ ...SOURCE.ports[2], offset: 0.5 }]);
    expect(plan.patch.ports?.map((p) => p.id)).toEqual(["p1", "p2", "p3"]);
    expect(copyPreviewLines(plan, ALL)).toEqual([
      "Larghezza schema: 120 → 200",
      "Unità rack (RU): non impostato → 1",
      "Larghezza (mm): non impostato → 440",
      "Watt max: non impostato → 30",
      "Non presenti nel prodotto di origine, quindi lasciati invariati: Altezza (mm), Profondità (mm), PoE erogato (W), PoE assorbito (W).",
      "Porte aggiunte: Uplink (p3)",
      "Porte già presenti e identiche, invariate: P1 (p1)",
      "Non copiate: la stessa sigla esiste già con una definizione diversa (P2 (p2)). Restano com'erano.",
    ]);
  });

  it("a target without ports keeps the source offsets; new ports on a used side take the widest gap", () => {
    expect(copyPlan(SOURCE, { ...TARGET, ports: [] }, ["ports"]).ports.added.map((p) => p.offset)).toEqual([0.3, 0.6, 0.5]);
    const onRight = copyPlan({ ...SOURCE, ports: [port("n1", "right", 0.1), port("n2", "right", 0.1)] }, { ...TARGET, ports: [port("x", "right", 0.3)] }, ["ports"]);
    expect(onRight.ports.added.map((p) => p.offset)[0]).toBeCloseTo(0.61);
    expect(onRight.ports.added.map((p) => p.offset)[1]).toBeCloseTo(0.765);
  });

  it("a source whose ru is absent leaves it unchanged and says so", () => {
    const plan = copyPlan({ ...SOURCE, ru: undefined }, TARGET, ["rack"]);
    expect(copyPreviewLines(plan, ["rack"])).toEqual(["Non presenti nel prodotto di origine, quindi lasciati invariati: Unità rack (RU).", "Nessuna modifica da applicare."]);
  });

  it.each([
    ["source missing", null, TARGET, "source-missing", "Il prodotto di origine non è più disponibile."],
    ["unresolved source", { ...SOURCE, unresolved: true }, TARGET, "source-missing", "Il prodotto di origine non è più disponibile."],
    ["target missing", SOURCE, null, "target-missing", "Il prodotto di origine non è più disponibile."],
    ["same type", SOURCE, SOURCE, "same-type", undefined],
    ["kit source", { ...SOURCE, compositeComponents: [{ role: "a", deviceTypeId: "x" }] }, TARGET, "source-composite", "Un prodotto composito (kit) non può ricevere né fornire porte e misure."],
    ["kit target", SOURCE, { ...TARGET, compositeComponents: [{ role: "a", deviceTypeId: "x" }] }, "target-composite", "Un prodotto composito (kit) non può ricevere né fornire porte e misure."],
  ])("blocked: %s", (_, source, target, reason, message) => {
    const plan = copyPlan(source, target, ALL);
    expect(plan.blocked).toBe(reason);
    if (message) expect(copyPreviewLines(plan, ALL)).toEqual([message]);
  });

  it("toggling groups keeps the table's order", () => {
    expect(DEFAULT_COPY_GROUPS).toEqual(["dimensions", "rack", "physical", "ports"]);
    expect(toggleCopyGroup(toggleCopyGroup(DEFAULT_COPY_GROUPS, "dimensions"), "dimensions")).toEqual(DEFAULT_COPY_GROUPS);
    expect(toggleCopyGroup(["ports"], "power")).toEqual(["ports", "power"]);
  });
});

describe("applying and intents", () => {
  it("a source changed since the preview stops the copy", () => {
    const plan = copyPlan(SOURCE, TARGET, ALL);
    expect(applyCopy(plan, SOURCE, TARGET, ALL)).toEqual({ ok: true, patch: plan.patch });
    expect(applyCopy(plan, { ...SOURCE, width: 210 }, TARGET, ALL)).toEqual({ ok: false, message: "Il prodotto di origine è cambiato: controlla di nuovo l'anteprima." });
    expect(applyCopy(plan, null, TARGET, ALL).ok).toBe(false);
  });

  it("an intent checks scope, availability and each recorded source field", () => {
    const plan = copyPlan(SOURCE, TARGET, ["dimensions"]);
    const intent = copyIntent(SOURCE, plan, "acct:a", TARGET.id);
    expect(intent.sourceFields).toEqual({ width: 200 });
    const lookup = (types: DeviceType[]) => (id: string) => types.find((type) => type.id === id) ?? null;
    expect(checkCopyIntent(intent, "acct:a", lookup([SOURCE, TARGET]))).toEqual({ ok: true });
    expect(checkCopyIntent(intent, "org:b", lookup([SOURCE, TARGET]))).toEqual({ ok: false, reason: "scope-changed" });
    expect(checkCopyIntent(intent, "acct:a", lookup([TARGET]))).toEqual({ ok: false, reason: "unavailable" });
    expect(checkCopyIntent(intent, "acct:a", lookup([{ ...SOURCE, width: 300 }, TARGET]))).toEqual({ ok: false, reason: "source-changed" });
    expect(checkCopyIntent(intent, "acct:a", lookup([{ ...SOURCE, height: 300 }, TARGET]))).toEqual({ ok: true });
  });
});
