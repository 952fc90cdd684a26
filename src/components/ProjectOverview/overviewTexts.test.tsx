// What the overview says about the library checks and the cable ends, as rendered.
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import type { CatalogueRestorePlan, MissingPortItem, MissingTypeItem, RestoreLibrary, RestoreStatus } from "../../library/catalogueRestore";
import type { Port } from "../../model/records";
import type { MissingPortFinding } from "../../utils/endpoints";
import { ConfirmProvider } from "../ConfirmProvider";
import { stubNavigation, WithNavigation } from "../GoTo/navigation.fixture";
import { CatalogRestorePanel } from "./CatalogRestorePanel";
import { openIssuesLine } from "./GovernanceSummary";
import { OrphanRows } from "./OrphanRows";
import { repairQuestion, restoreQuestion, restoreResultLine } from "./overviewTexts";

const port = (id: string, label: string, type: string): Port => ({ id, label, type, side: "left", offset: 0.5 });
const TYPE: MissingTypeItem = { typeId: "custom-box", name: "Box", cables: 2, data: { id: "custom-box", name: "Box", ports: [] } };
const PORT: MissingPortItem = { typeId: "sw", typeName: "Switch", portId: "p9", cables: 1, deviceIds: ["d1"], definition: port("p9", "SFP9", "lan"), labelClash: true };
const PLAN: CatalogueRestorePlan = {
  missingTypes: [TYPE],
  missingPorts: [PORT],
  diverged: [
    {
      typeId: "amp",
      typeName: "Amp",
      portId: "in",
      cables: 3,
      deviceIds: ["a"],
      reference: { label: "IN", type: "audio" },
      current: { label: "", type: "" },
      currentDefinition: port("in", "", ""),
    },
  ],
};
const LIBRARY: RestoreLibrary = { currentScope: () => "acct:1", getLive: () => null, isBuiltIn: () => false, addCustomType: () => true, writePorts: () => true };
const text = (html: string) => html.replace(/<[^>]+>/g, "").replace(/&quot;/g, '"').replace(/&#x27;/g, "'");

describe("the catalogue restore panel", () => {
  it("lists each item with its cables and buttons, disabled without the edit right", () => {
    const render = (canEdit: boolean) =>
      renderToStaticMarkup(
        <ConfirmProvider>
          <CatalogRestorePanel plan={PLAN} canEdit={canEdit} library={LIBRARY} onAccept={() => undefined} />
        </ConfirmProvider>,
      );
    const html = render(true);
    const rows = [...html.matchAll(/<li data-restore-kind="[^"]+">(.*?)<\/li>/g)].map((match) => text(match[1]!));
    expect(rows).toEqual([
      "Il tipo Box non è nella libreria attuale: il progetto lo usa dalla propria copia. · 2 caviRipristina nella libreria",
      "Switch: la porta SFP9 (lan) non è nella libreria attuale. Esiste già un’altra porta con lo stesso nome. · 1 cavoRipristina nella libreria",
      "Amp: il progetto usava la porta IN (audio), la libreria ora la definisce ?. · 3 caviUsa la definizione della libreria",
    ]);
    expect(html).toContain("Ripristina tutto nella libreria");
    expect(html).toContain('data-role="catalog-restore"');
    expect(html).not.toContain("disabled");
    expect(render(false).match(/disabled=""/g)).toHaveLength(4);
    const empty = renderToStaticMarkup(
      <ConfirmProvider>
        <CatalogRestorePanel plan={{ missingTypes: [], missingPorts: [], diverged: [] }} canEdit library={LIBRARY} onAccept={() => undefined} />
      </ConfirmProvider>,
    );
    expect(empty).not.toContain("catalog-restore");
  });

  it("asks with the items joined, and words every result", () => {
    expect(restoreQuestion([{ kind: "type", item: TYPE }, { kind: "port", item: PORT }])).toBe(
      "Aggiungere alla libreria attuale: tipo Box; Switch · porta SFP9 (lan)? Si aggiunge soltanto: nulla di esistente viene modificato e i cavi non cambiano.",
    );
    const lines: [RestoreStatus, string][] = [
      ["restored", "Ripristinato nella libreria: tipo Box."],
      ["already", "Già presente nella libreria: tipo Box."],
      ["type-exists", "Già presente nella libreria: tipo Box."],
      ["conflict", "Non ripristinato: tipo Box — nella libreria esiste già una porta con lo stesso id ma diversa."],
      ["type-missing", "Non ripristinato: tipo Box — il tipo non è più nella libreria."],
      ["scope-changed", "Non ripristinato: tipo Box — la libreria attiva è cambiata, riapri la scheda e riprova."],
      ["failed", "Non ripristinato: tipo Box — scrittura nella libreria non riuscita."],
    ];
    for (const [status, line] of lines) expect(restoreResultLine({ kind: "type", item: TYPE, status })).toBe(line);
    expect(restoreResultLine({ kind: "port", item: PORT, status: "failed", error: "quota" })).toBe("Non ripristinato: Switch · porta SFP9 (lan) — scrittura nella libreria non riuscita. (quota)");
  });
});

describe("orphan cable ends", () => {
  const finding = (extra: Partial<MissingPortFinding>): MissingPortFinding => ({
    connectionId: "c1",
    code: "AV-01",
    field: "toPortId",
    deviceId: "d1",
    deviceName: "Matrice",
    typeId: "t",
    missingPortId: "hdmi-3",
    candidates: [
      { id: "in-3", label: "IN 3", type: "video", suggested: true },
      { id: "in-4", label: "IN 4", type: "video", suggested: false },
    ],
    ...extra,
  });
  const render = (findings: MissingPortFinding[]) =>
    renderToStaticMarkup(
      <ConfirmProvider>
        <WithNavigation navigation={stubNavigation("overview")}>
          <OrphanRows orphans={findings} canEdit onRemap={() => undefined} />
        </WithNavigation>
      </ConfirmProvider>,
    );

  it.each<[string, Partial<MissingPortFinding>, string, boolean]>([
    ["historical", { historical: { label: "HDMI 3", type: "video" } }, "era collegato a HDMI 3 (video) — porta non più presente nel tipo attuale", true],
    ["historical without type", { historical: { label: "HDMI 3", type: "" } }, "era collegato a HDMI 3 — porta non più presente nel tipo attuale", true],
    ["unknown", { historical: null }, "porta con id hdmi-3 non presente nel tipo attuale — nome originale non registrato nel progetto", true],
    ["type-unavailable", { historical: null, candidates: [] }, "tipo dispositivo non disponibile in questa libreria — le porte non sono verificabili (non è una porta persa)", false],
  ])("says what is known of a %s port", (status, extra, line, offersPorts) => {
    const html = render([finding({ status: status.split(" ")[0] as MissingPortFinding["status"], ...extra })]);
    expect(text(html.match(/data-role="orphan-status">(.*?)<\/div>/)![1]!)).toBe(line);
    expect(html.includes("Ricollega")).toBe(offersPorts);
    expect(html).toContain("Matrice (toPortId)");
  });

  it("groups the free ports by suggestion", () => {
    expect(render([finding({ status: "historical", historical: { label: "IN 3", type: "video" } })])).toMatch(
      /<optgroup label="Stesso nome e tipo \(da verificare\)"><option value="in-3">IN 3 \(video\)<\/option><\/optgroup><optgroup label="Altre porte libere">/,
    );
    const plain = render([finding({ status: "unknown", historical: null, candidates: [{ id: "in-4", label: "IN 4", type: "video", suggested: false }] })]);
    expect(plain).toContain('<optgroup label="Porte libere">');
  });

  it("names the missing port in the repair question by its label and id, or its id alone", () => {
    const candidate = { id: "in-3", label: "IN 3", type: "video", suggested: true };
    expect(repairQuestion(finding({ historical: { label: "HDMI 3", type: "video" } }), candidate)).toBe(
      "Ricollegare AV-01 su Matrice dalla porta HDMI 3 (id hdmi-3) alla porta IN 3 (video)? Verifica che sia lo stesso connettore fisico. Annullabile con Annulla.",
    );
    expect(repairQuestion(finding({ historical: null }), candidate)).toContain("dalla porta id hdmi-3 alla porta");
  });
});

describe("the governance line", () => {
  it.each([
    ["commissioning", 1, "Fase Collaudo con 1 segnalazione ancora aperta."],
    ["as_built", 3, "Fase As-built con 3 segnalazioni ancora aperte."],
    ["engineering", 3, null],
    ["commissioning", 0, null],
  ] as const)("at %s with %i open", (stage, open, line) => {
    expect(openIssuesLine(stage, open)).toBe(line);
  });
});
