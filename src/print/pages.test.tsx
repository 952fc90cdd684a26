import { renderToStaticMarkup } from "react-dom/server";
import { afterEach, describe, expect, it, vi } from "vitest";
import { layoutLegendStrip } from "../sheets/legendStrip";
import { sheetGeometry } from "../sheets/geometry";
import { CoverPage } from "./CoverPage";
import { IndexPage } from "./IndexPage";
import { LogoLoaderContext } from "./logos";
import { resolvePageVariant, storeLogo, waitForLogos } from "./pageModel";
import { SheetPage, type SheetPageProps } from "./SheetPage";

const PNG = "data:image/png;base64,iVBORw0KGgo=";
const block = { projectName: "Hotel Miramare", client: "", drawnBy: "Ing. Rossi", date: "2024-02-29" };
const html = (props: Partial<SheetPageProps> = {}) => renderToStaticMarkup(<SheetPage titleBlock={block} {...props} />);
const text = (markup: string) => markup.replace(/<[^>]+>/g, "\n").split("\n").filter((line) => line.trim() !== "");

describe("sheet page", () => {
  it.each([
    [{ orientation: "portrait" as const, projectVariant: "strip" }, "compact"],
    [{ orientation: "landscape" as const, projectVariant: "strip" }, "strip"],
    [{ orientation: "landscape" as const, projectVariant: "bogus" }, "compact"],
    [{ orientation: "portrait" as const, override: "wide", projectVariant: "strip" }, "wide"],
    [{ orientation: "portrait" as const, projectVariant: "strip", geometry: sheetGeometry({ paper: "A2", orientation: "portrait", variant: "strip" }) }, "strip"],
  ])("resolves the title block variant of %o to %s", (options, variant) => expect(resolvePageVariant(options)).toBe(variant));

  it("prints a portrait sheet of a strip project with the compact block", () => {
    const markup = html({ orientation: "portrait", titleBlock: { ...block, cartiglioVariant: "strip" }, pageInfo: { current: 2, total: 5 } });
    expect(markup).toContain('data-variant="compact"');
    expect(markup).toContain("width:297mm;height:420mm");
    expect(text(markup)).toEqual(expect.arrayContaining(["CLIENTE", "—", "REV 00", "Ing. Rossi", "2024-02-29", "Foglio 2 di 5"]));
  });

  it("shows a strip's sheet cell instead of the footer", () => {
    const markup = html({ titleBlock: { ...block, cartiglioVariant: "strip" }, pageInfo: { current: 2, total: 5 }, zoneLabel: "Piano terra" });
    const lines = text(markup);
    expect(lines).toEqual(expect.arrayContaining(["2 di 5", "Zona: Piano terra", "TITOLO DISEGNO"]));
    expect(lines.some((line) => line.startsWith("Foglio "))).toBe(false);
    expect(lines).not.toContain("—");
  });

  it("lists eight signal types and counts the others", () => {
    const types = Array.from({ length: 9 }, (_, i) => ({ id: `t${i}`, label: `Tipo ${i}`, color: "#123456" }));
    const lines = text(html({ signalTypes: types }));
    expect(lines.filter((line) => line.startsWith("Tipo "))).toHaveLength(8);
    expect(lines).toContain("+1 altri");
    expect(text(html({ signalTypes: [] })).some((line) => line.startsWith("Tipo"))).toBe(false);
  });

  it("draws a legend strip layout instead of the signal legend", () => {
    const layout = layoutLegendStrip([{ id: "lan", color: "#00f", label: "LAN" }], 180)!;
    const lines = text(html({ legendStrip: layout, signalTypes: [{ id: "x", label: "Altro", color: "#000" }] }));
    expect(lines).toEqual(expect.arrayContaining(["Legenda segnali", "LAN"]));
    expect(lines).not.toContain("Altro");
  });

  it("adds the zone to the header only without a title block", () => {
    expect(text(html({ title: "Rack", zoneLabel: "Piano 1", showTitleBlock: false }))).toContain("Rack — Zona: Piano 1");
    expect(text(html({ title: "Rack", zoneLabel: "Piano 1" }))).toContain("Rack");
  });
});

describe("index page", () => {
  it.each([
    [14, "1"],
    [15, "2"],
    [32, "2"],
    [33, "3"],
  ])("puts %i entries in %s columns", (count, columns) => {
    const entries = Array.from({ length: count }, (_, i) => `S-${i + 1}`);
    const markup = renderToStaticMarkup(<IndexPage sectionTitle="Schema" entries={entries} titleBlock={block} />);
    expect(markup).toContain(`data-columns="${columns}"`);
    expect(text(markup)).toEqual(expect.arrayContaining(["SCHEMA — INDICE", "Pag 2", `Pag 1 di ${count + 1}`]));
  });

  it("draws the tabular variant on a strip sheet", () => {
    const lines = text(renderToStaticMarkup(<IndexPage sectionTitle="Schema" entries={[{ label: "S-001  Ingresso", page: 3 }]} totalPages={3} titleBlock={{ ...block, indexVariant: "tabular" }} />));
    expect(lines).toEqual(expect.arrayContaining(["INDICE", "PAGINA", "S-001  Ingresso", "1 di 3", "Zona: Indice"]));
  });
});

describe("cover page", () => {
  const noFiles = async () => null;

  it("shows the client name without a customer logo and the organisation under \"a cura di\"", () => {
    const markup = renderToStaticMarkup(
      <LogoLoaderContext.Provider value={noFiles}>
        <CoverPage sectionTitle="I/O Mapping" titleBlock={{ ...block, client: "Comune di Rimini", organizationName: "Studio Bianchi" }} />
      </LogoLoaderContext.Provider>,
    );
    expect(text(markup)).toEqual(["I/O MAPPING", "Hotel Miramare", "Comune di Rimini", "A CURA DI", "Studio Bianchi"]);
  });

  it("draws the framed variant with the organisation logo", () => {
    const markup = renderToStaticMarkup(<CoverPage sectionTitle="Rack" titleBlock={{ ...block, coverVariant: "framed", logoDataUrl: PNG }} />);
    expect(markup).toContain(`src="${PNG}"`);
    expect(text(markup)).toEqual(expect.arrayContaining(["VERIFICATO", "APPROVATO", "Rack", "A3"]));
  });
});

describe("the cover's wait for its logos", () => {
  afterEach(() => vi.useRealTimers());

  it("is ready at once without file logos, and when the files load", async () => {
    await expect(waitForLogos({ organization: null, customer: null })).resolves.toBeUndefined();
    await expect(waitForLogos({ organization: Promise.resolve(PNG), customer: null })).resolves.toBeUndefined();
  });

  it.each([
    [() => ({ organization: null, customer: Promise.resolve(null) }), "Impossibile caricare logo cliente necessari all'esportazione PDF"],
    [() => ({ organization: Promise.reject(new Error("404")), customer: Promise.resolve(null) }), "Impossibile caricare logo organizzazione e logo cliente necessari all'esportazione PDF"],
  ])("fails when a logo file cannot be loaded (%#)", async (loads, message) => {
    await expect(waitForLogos(loads())).rejects.toThrow(message);
  });

  it("gives up after 30 s", async () => {
    vi.useFakeTimers();
    const waiting = waitForLogos({ organization: new Promise(() => {}), customer: null }).catch((error: Error) => error.message);
    await vi.advanceTimersByTimeAsync(29_999);
    let done = false;
    void waiting.then(() => (done = true));
    await Promise.resolve();
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await waiting).toBe("Timeout in attesa del caricamento dei loghi necessari all'esportazione PDF");
  });
});

describe("storing a logo", () => {
  const file = new Blob(["png"], { type: "image/png" });
  const deps = (upload: () => Promise<{ fileId: string }>) => ({ upload: vi.fn(upload), readAsDataUrl: async () => "data:image/png;base64,cG5n" });

  it.each([
    ["a cloud-linked project uploads it", { cloudProjectId: "c-1", syncStatus: "synced" }, async () => ({ fileId: "f-9" }), { dataUrl: null, fileId: "f-9" }, 1],
    ["a local project keeps it inline", { cloudProjectId: null }, async () => ({ fileId: "f-9" }), { dataUrl: "data:image/png;base64,cG5n", fileId: null }, 0],
    ["a read-only cloud project keeps it inline", { cloudProjectId: "c-1", syncStatus: "read-only" }, async () => ({ fileId: "f-9" }), { dataUrl: "data:image/png;base64,cG5n", fileId: null }, 0],
    ["a failed upload keeps it inline", { cloudProjectId: "c-1", syncStatus: "dirty" }, () => Promise.reject(new Error("offline")), { dataUrl: "data:image/png;base64,cG5n", fileId: null }, 1],
  ])("%s", async (_name, project, upload, stored, uploads) => {
    const given = deps(upload);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(await storeLogo(file, project, given)).toEqual(stored);
    expect(given.upload).toHaveBeenCalledTimes(uploads);
    warn.mockRestore();
  });
});
