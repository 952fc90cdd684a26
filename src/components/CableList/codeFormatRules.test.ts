// The code format dialog's close check and the regeneration dialog's texts, over plans from the
// real planner where the project decides, and over small hand-made plans for the counts.
import { describe, expect, it } from "vitest";
import { defaultCodeFormat } from "../../model/bundle";
import type { Connection, Device } from "../../model/records";
import { planCodeRegeneration, type CodeRegenerationPlan, type CodeSettingsInput } from "../../utils/cableCodeTemplates";
import { codeFormatCloseOutcome, codeSettingsText, regenerationSummary } from "./codeFormatRules";

const devices: Device[] = [
  { id: "a", typeId: "t", label: "A", zone: "Sala Regia", x: 0, y: 0 },
  { id: "b", typeId: "t", label: "B", zone: "Sala Regia", x: 0, y: 0 },
];
const cable = (id: string, code: string, type = "lan"): Connection =>
  ({ id, code, type, fromDeviceId: "a", fromPortId: `p${id}`, toDeviceId: "b", toPortId: `p${id}` });

const classic: CodeSettingsInput = { cableNumberingMode: "zone", localCableTagEnabled: false, codeFormat: defaultCodeFormat(), tricicloBlockSize: 50, cableCodeTemplate: null };
const planFor = (connections: Connection[], settings: CodeSettingsInput) => () =>
  planCodeRegeneration({ connections, devices, zonesCatalog: [], floorsCatalog: [], cableTypes: [], settings });
const opened = codeSettingsText(classic);
const throwing = () => {
  throw new Error("no plan is needed when nothing changed");
};

describe("closing the code format dialog", () => {
  it("closes at once when only the local tag changed", () => {
    expect(codeFormatCloseOutcome(opened, { ...classic, localCableTagEnabled: true }, throwing)).toEqual({ kind: "close" });
  });

  it("closes when the new settings rename no cable", () => {
    // SR-01 is what the one-part format writes for Sala Regia.
    const settings = { ...classic, codeFormat: [{ source: "zone", style: "initials" }] };
    expect(codeFormatCloseOutcome(opened, settings, planFor([cable("1", "SR-01")], settings))).toEqual({ kind: "close" });
  });

  it.each([
    [[cable("1", "SR-01")], "1 cavo già presente avrebbe una sigla diversa."],
    [[cable("1", "SR-01"), cable("2", "SR-02")], "2 cavi già presenti avrebbero una sigla diversa."],
  ])("asks what to do when codes would move (%#)", (connections, line) => {
    const settings = { ...classic, cableCodeTemplate: { tokens: ["TYPE", "N"], separator: "-", pad: 2 } };
    const outcome = codeFormatCloseOutcome(opened, settings, planFor(connections, settings));
    expect(outcome).toEqual({
      kind: "prompt",
      lines: ["Il nuovo formato è salvato.", line, "Le sigle già assegnate vivono su disegni, schedule e verbali: rinominarle è una scelta, non una conseguenza."],
    });
  });

  it("says some cables cannot be regenerated when the plan is not applicable", () => {
    // No zone in the catalog carries a code: SRC_ZONE has no value.
    const settings = { ...classic, cableCodeTemplate: { tokens: ["SRC_ZONE", "TYPE", "N"], separator: "-", pad: 2 } };
    const outcome = codeFormatCloseOutcome(opened, settings, planFor([cable("1", "SR-01")], settings));
    expect(outcome.kind === "prompt" && outcome.lines[0]).toBe("Il nuovo formato è salvato, ma alcuni cavi già presenti non possono essere rigenerati con questa configurazione.");
  });
});

const proposal = (i: number, changed: boolean) => ({ connectionId: `c${i}`, oldCode: `OLD-${i}`, newCode: changed ? `NEW-${i}` : `OLD-${i}` });
function plan(changed: number, unchanged: number, extra: Partial<CodeRegenerationPlan> = {}): CodeRegenerationPlan {
  const changes = Array.from({ length: changed }, (_, i) => proposal(i, true));
  const same = Array.from({ length: unchanged }, (_, i) => proposal(100 + i, false));
  return {
    ok: true,
    proposals: [...changes, ...same],
    changed: changes,
    unchanged: same,
    missing: [],
    collisions: [],
    examples: changes.slice(0, 5).map(({ oldCode, newCode }) => ({ oldCode, newCode })),
    usesProgressive: true,
    ...extra,
  };
}

describe("the regeneration dialog", () => {
  it.each([
    [plan(1, 1), ["1 cavo cambierebbe sigla.", "1 resta invariato."], null, "Rigenera 1 sigla", true],
    [plan(6, 2), ["6 cavi cambierebbero sigla.", "2 restano invariati."], "…e un altro.", "Rigenera 6 sigle", true],
    [plan(8, 0), ["8 cavi cambierebbero sigla.", "0 restano invariati."], "…e altri 3.", "Rigenera 8 sigle", true],
    [plan(0, 3), ["0 cavi cambierebbero sigla.", "3 restano invariati."], null, "Rigenera 0 sigle", false],
  ])("counts the cables and enables the button only for changes (%#)", (given, counts, more, label, canApply) => {
    const summary = regenerationSummary(given);
    expect([summary.counts, summary.more, summary.applyLabel, summary.canApply, summary.problems]).toEqual([counts, more, label, canApply, []]);
  });

  it("names missing data and collisions, and refuses a plan that is not applicable", () => {
    const missing = [
      { connectionId: "c1", oldCode: "A", errors: [{ code: "missing-token-value" as const, token: "TYPE", message: "manca il tipo" }] },
      { connectionId: "c2", oldCode: "B", errors: [] },
    ];
    const collisions = [{ connectionId: "c3", oldCode: "C", value: "LAN-01", message: "LAN-01 doppia" }];
    const summary = regenerationSummary(plan(2, 0, { ok: false, missing, collisions }));
    expect(summary.problems).toEqual([
      "2 cavi non possono essere rigenerati: dati mancanti.",
      "manca il tipo",
      "1 sigla duplicata.",
      "LAN-01 doppia",
      "Nessun cavo viene rinominato finché tutti possono esserlo. Correggi i dati o il formato, poi riprova.",
    ]);
    expect(summary.canApply).toBe(false);
  });
});
