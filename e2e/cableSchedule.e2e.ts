// The cable schedule in Chromium against the backend stand-in, over the cable fixture
// (e2e/fixtures/cable-project: 60 cables on two floors, one with two branches, one spare): search,
// a column filter, the "#" sort, grouping by route, a length typed as "12,5" and undone, three
// statuses set in bulk, a fill rule, spare and new cables, the CSV and PDF exports read back, a
// saved view found again after a reload, the way to the schematic from the detail panel, a run
// added in the cable section and "Posato" set from a point picked on the drawn cable, the cards on
// a phone, and the switch to a composable code with its regeneration. Keeps
// test-artifacts/cable-schedule.png, cable-schedule-cards.png, cable-section.png and cable-schedule-codes.png.
import { readFileSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { dashboard } from "./frameSteps";
import { readBack, strings } from "../src/pdf/testing/readBack";
import { seedProject } from "./seededProject";
import { rootDir, saveScreenshot, type StaticServer } from "./harness";
import { signedInProbe } from "./signedInProbe";

const FIXTURE = JSON.parse(readFileSync(join(rootDir, "e2e/fixtures/cable-project/project.json"), "utf8")) as Record<string, unknown>;
const PROJECT = "Torre uffici";

const workspace = (page: Page) => page.locator('[data-role="workspace"]');
const schedule = (page: Page) => page.locator('[data-role="cable-list-page"]');
const counter = (page: Page) => page.locator('[data-role="cable-counter"]');
const row = (page: Page, id: string) => page.locator(`tr[data-row-id="${id}"]`);
const rowIds = (page: Page) => page.locator("tr[data-row-id]").evaluateAll((rows) => rows.map((entry) => (entry as HTMLElement).dataset.rowId));

const exportMenu = (page: Page) => page.locator('[data-role="export-menu"]');

async function downloadOf(page: Page, click: () => Promise<void>): Promise<{ name: string; text: string }> {
  const [download] = await Promise.all([page.waitForEvent("download", { timeout: 30_000 }), click()]);
  return { name: download.suggestedFilename(), text: await readFile(await download.path(), "utf8") };
}

/** The fixture project, stored and opened from the dashboard. */
async function openFixtureProject(page: Page): Promise<void> {
  await seedProject(page, PROJECT, FIXTURE);
  await openFromDashboard(page);
}

async function openFromDashboard(page: Page): Promise<void> {
  await page.locator(".project-row", { hasText: PROJECT }).getByRole("button", { name: PROJECT }).click();
  await workspace(page).waitFor();
  await page.locator('[data-view-id="cableList"]').click();
  await schedule(page).waitFor();
}

describe("the cable schedule against the backend stand-in", () => {
  let site: StaticServer;
  let context: BrowserContext;
  let page: Page;
  const errors: string[] = [];

  beforeAll(async () => {
    ({ site, context, page } = await signedInProbe("cables", errors, { context: { viewport: { width: 1500, height: 900 } } }));
  });

  afterAll(async () => {
    await context?.browser()?.close();
    await site?.close();
  });

  it("searches, filters, sorts, groups, edits, bulk-edits, saves a view and colours rows", async () => {
    await openFixtureProject(page);
    // 60 cables: one has two branch rows.
    await expect.poll(() => counter(page).textContent()).toBe("62 / 62 cavi");

    const search = page.getByLabel("Cerca codice, dispositivo, zona, tipo...");
    await search.fill("uf-0");
    await expect.poll(() => counter(page).textContent()).toBe("9 / 62 cavi");
    await search.fill("");

    // Only the cables leaving the ground floor's Sala.
    const fromZone = page.locator('th[data-column="fromZone"]');
    await fromZone.locator('[data-role="column-filter"]').click();
    const popover = fromZone.locator('[data-role="column-filter-popover"]');
    await popover.getByRole("button", { name: "Nessuno" }).click();
    await expect.poll(() => counter(page).textContent()).toBe("0 / 62 cavi");
    expect(await schedule(page).textContent()).toContain("Nessun cavo corrisponde ai filtri correnti.");
    await popover.getByLabel("PT - Sala").check();
    await expect.poll(() => counter(page).textContent()).toBe("18 / 62 cavi");
    expect(await page.locator('[data-role="clear-filters"]').textContent()).toBe("▾ 1 filtro · ✕");
    await page.locator('[data-role="clear-filters"]').click();
    await expect.poll(() => counter(page).textContent()).toBe("62 / 62 cavi");

    // "#" again: the highest number first.
    await page.locator('[data-role="sort-code-number"]').click();
    await expect.poll(async () => (await rowIds(page)).slice(0, 3)).toEqual(["rg-21:branch:br-2", "rg-21:branch:br-1", "rg-21"]);
    await page.locator('[data-role="sort-code-number"]').click();
    expect((await rowIds(page))[0]).toMatch(/-1$/);

    await page.locator('[data-role="group-by"]').selectOption("zoneRoute");
    await expect.poll(() => page.locator('[data-role="group-row"]').count()).toBeGreaterThanOrEqual(3);
    expect(await page.locator('[data-role="group-row"]').allTextContents()).toContain("Regia → Sala (21)");

    // A length typed with the Italian decimal comma, then undone.
    const length = row(page, "uf-3").locator('td[data-column="lengthMeters"] input');
    await length.fill("12,5");
    await length.press("Enter");
    await expect.poll(() => length.inputValue()).toBe("12,5");
    await page.locator('[data-role="undo"]').click();
    await expect.poll(() => length.inputValue()).toBe("");

    // Three statuses at once.
    for (const id of ["sa-1", "sa-2", "sa-3"]) await row(page, id).getByLabel("Seleziona riga").check();
    const bulk = page.locator('[data-role="bulk-bar"]');
    expect(await bulk.locator("strong").textContent()).toBe("3 selezionati");
    await bulk.getByLabel("Valore stato").selectOption("posato");
    await bulk.locator('[data-role="bulk-status"]').click();
    for (const id of ["sa-1", "sa-2", "sa-3"]) await expect.poll(() => row(page, id).locator('td[data-column="installStatus"] select').inputValue()).toBe("posato");
    await bulk.getByRole("button", { name: "Deseleziona" }).click();

    // A fill rule on the code.
    await page.getByRole("button", { name: "🎨 Regole colore" }).click();
    const rules = page.locator('[data-role="rules-dialog"]');
    await rules.locator('[data-role="new-rule"]').click();
    const rule = rules.locator('[data-role="rule-row"]').first();
    await rule.getByLabel("Campo").selectOption("code");
    await rule.getByLabel("Operatore").selectOption("contains");
    await rule.getByLabel("Valore").fill("rg-05");
    await rule.getByLabel("Effetto").selectOption("fill");
    await rule.getByRole("button", { name: "Verde" }).click();
    await rules.getByRole("button", { name: "✕ Chiudi" }).click();
    await expect.poll(() => row(page, "rg-5").getAttribute("data-rule-effect")).toBe("fill");
    expect(await row(page, "rg-5").locator("td").nth(1).evaluate((cell) => getComputedStyle(cell).backgroundColor)).toMatch(/^rgba\(34, 197, 94, 0\.25\d*\)$/);
    expect(await row(page, "rg-6").getAttribute("data-rule-effect")).toBeNull();

    // Spare cables: the quantity must be 1 to 100.
    await page.getByRole("button", { name: "+ Cavo spare" }).click();
    const spare = page.locator('[data-role="spare-dialog"]');
    for (const bad of ["0", "101"]) {
      await spare.getByLabel("Quantità").fill(bad);
      expect(await spare.locator('[data-role="quantity-error"]').textContent()).toBe("La quantità deve essere un numero da 1 a 100.");
      expect(await spare.locator('[data-role="spare-add"]').isDisabled()).toBe(true);
    }
    await spare.getByLabel("Quantità").fill("2");
    await spare.getByRole("button", { name: "Aggiungi 2 cavi" }).click();
    await expect.poll(() => counter(page).textContent()).toBe("64 / 64 cavi");

    // A new cable: a free source port, then a free compatible port of another device.
    await page.locator('[data-role="new-cable"]').click();
    const creating = page.locator('[data-role="new-cable-dialog"]');
    await creating.getByLabel("Cerca dispositivo o porta...").fill("SW-U1");
    await creating.locator('[data-port="sw-u1:lan-21"]').click();
    await creating.getByLabel("Cerca dispositivo o porta...").fill("SW-S1");
    expect(await creating.locator('[data-port="sw-s1:lan-1"]').count()).toBe(0);
    await creating.locator('[data-port="sw-s1:lan-21"]').click();
    await expect.poll(() => counter(page).textContent()).toBe("65 / 65 cavi");

    // The rows on screen as CSV, grouped as on screen, from the export menu's entry.
    await exportMenu(page).getByRole("button", { name: "🖨 Esporta / Stampa" }).click();
    await exportMenu(page).getByRole("menuitem", { name: "Cable Schedule (cavi filtrati)…" }).click();
    const exporting = page.locator('[data-role="export-dialog"]');
    await exporting.getByRole("textbox").fill("Listato  cavi Torre");
    const csv = await downloadOf(page, () => exporting.locator('[data-role="export-csv"]').click());
    expect(csv.name).toBe("listato-cavi-torre.csv");
    const lines = csv.text.split("\r\n");
    expect(lines[0]!.startsWith("\uFEFFCodice;Tipo;Da;")).toBe(true);
    expect(lines).toContain("— Regia → Sala —");
    expect(lines.filter((line) => line.startsWith("RG-"))).toHaveLength(21 + 2);

    // The same rows as PDF, read back: cover and index first, a group continued on the next page,
    // the count line on the first table page only.
    const [pdf] = await Promise.all([page.waitForEvent("download", { timeout: 60_000 }), exporting.locator('[data-role="export-pdf"]').click()]);
    expect(pdf.suggestedFilename()).toBe("listato-cavi-torre.pdf");
    const pdfPages = (await readBack(await readFile(await pdf.path()))).map(strings);
    expect(pdfPages).toHaveLength(4);
    // The index names each table page's destination zones.
    expect(pdfPages[1]!.join(" ")).toContain("Pag 3 Regia, Sala, Uffici Pag 4 Uffici");
    expect(pdfPages[2]).toEqual(expect.arrayContaining(["Listato cavi Torre", "65 cavi · 16 campi · pag. 3/4", "Regia → Sala (21)", "RG-01"]));
    expect(pdfPages[3]!.some((text) => text.endsWith("(continua)"))).toBe(true);
    expect(pdfPages[3]!.some((text) => text.startsWith("65 cavi"))).toBe(false);

    // A saved view, found again after a reload.
    await page.locator('[data-role="views-menu"] summary').click();
    await page.getByLabel("Nome vista...").fill("Solo percorsi");
    await page.getByLabel("Nome vista...").press("Enter");
    await page.locator('[data-role="views-menu"] summary').click();

    await row(page, "rg-21:branch:br-1").locator('td[data-column="signalLabel"]').click();
    expect(await page.locator('[data-role="cable-detail"] h3').textContent()).toBe("RG-21");
    await saveScreenshot(page, "cable-schedule");

    await page.waitForTimeout(1500);
    await page.reload();
    await dashboard(page).waitFor();
    await openFromDashboard(page);
    await expect.poll(() => counter(page).textContent()).toBe("65 / 65 cavi");
    await page.locator('[data-role="views-menu"] summary').click();
    await page.locator('[data-role="views-menu"]').getByRole("button", { name: "Solo percorsi" }).waitFor();
    await page.locator('[data-role="views-menu"]').getByRole("button", { name: "Collaudo" }).click();
    await expect.poll(() => page.locator("th[data-column]").evaluateAll((cells) => cells.map((cell) => (cell as HTMLElement).dataset.column))).toEqual([
      "code",
      "from",
      "to",
      "terminationStatus",
      "testStatus",
      "notes",
    ]);
    // The colour rule is kept in the browser too.
    expect(await row(page, "rg-5").getAttribute("data-rule-effect")).toBe("fill");

    // From the detail panel (the cable back to be laid) to the schematic, with the cable selected.
    await row(page, "uf-7").locator('td[data-column="from"]').click();
    await page.locator('[data-role="cable-detail"]').getByLabel("Stato posa").selectOption("da_posare");
    await page.locator('[data-role="open-schematic"]').click();
    await expect.poll(() => workspace(page).getAttribute("data-view")).toBe("schematic");

    // The cable's section: a laid run from 0 to 12,5 %, after a refused one.
    const section = page.locator('[data-role="cable-section"]');
    await section.waitFor();
    expect(await section.locator("input").first().inputValue()).toBe("UF-07");
    await section.locator('[data-role="add-segment"]').click();
    const editor = section.locator('[data-role="segment-editor"]');
    await editor.getByLabel("Da (%)", { exact: true }).fill("30");
    await editor.getByLabel("A (%)", { exact: true }).fill("20");
    await editor.locator('[data-role="segment-confirm"]').click();
    expect(await editor.locator('[data-role="segment-message"]').textContent()).toBe("Il punto iniziale deve essere precedente al punto finale.");
    await editor.getByLabel("Da (%)", { exact: true }).fill("0");
    await editor.getByLabel("A (%)", { exact: true }).fill("12,5");
    await editor.getByLabel("Stato posa").selectOption("posato");
    await editor.locator('[data-role="segment-confirm"]').click();
    await expect.poll(() => section.locator("[data-segment]").count()).toBe(1);
    expect(await section.locator("[data-segment]").textContent()).toContain("Da: 0% · A: 12,5%");

    // A point picked on the drawn cable, laid from there on.
    await page.getByRole("button", { name: "Aggiungi cambio tratto — clicca un punto sul cavo selezionato" }).click();
    // A point well inside the cable that no panel covers.
    const probe = await page.locator('path[data-role="cable"][data-connection-id="uf-7"]').evaluate((element) => {
      const path = element as SVGPathElement;
      const m = path.getScreenCTM()!;
      const seen: string[] = [];
      for (const share of [0.6, 0.5, 0.4, 0.3, 0.25, 0.2, 0.17]) {
        const at = path.getPointAtLength(path.getTotalLength() * share);
        const x = at.x * m.a + at.y * m.c + m.e;
        const y = at.x * m.b + at.y * m.d + m.f;
        const hit = document.elementFromPoint(x, y);
        // Cables bundled along the same run overlap: any part of the drawing picks on the selected one.
        if (hit?.closest(".schematic-svg")) return { spot: { x, y }, seen };
        seen.push(`${Math.round(x)},${Math.round(y)}:${hit?.tagName ?? "none"}.${hit?.getAttribute("class") ?? ""}[${hit?.getAttribute("data-role") ?? ""}]`);
      }
      return { spot: null, seen: [...seen, `window ${window.innerWidth}x${window.innerHeight}`, path.getAttribute("d")!.slice(0, 80)] };
    });
    expect(probe.spot, probe.seen.join(" | ")).not.toBeNull();
    const spot = probe.spot;
    await page.mouse.click(spot!.x, spot!.y);
    const boundary = section.locator('[data-role="boundary-change"]');
    expect(await boundary.locator("h5").first().textContent()).toMatch(/^Da qui in avanti \(\d+(,\d)?%\)$/);
    await boundary.locator("select").first().selectOption("posato");
    await boundary.locator('[data-role="boundary-apply"]').click();
    await expect.poll(() => section.locator("[data-segment]").count()).toBe(2);
    expect(await section.locator("[data-segment]").nth(1).textContent()).toContain("A: 100%");
    await saveScreenshot(page, "cable-section");

    // Back in the schedule, the cable's status is mixed.
    await page.locator('[data-view-id="cableList"]').click();
    await expect.poll(() => row(page, "uf-7").locator('td[data-column="from"]').count()).toBe(1);
    await page.locator('[data-role="views-menu"] summary').click();
    await page.locator('[data-role="views-menu"]').getByRole("button", { name: "Installazione" }).click();
    expect(await row(page, "uf-7").locator('td[data-column="installStatus"] .badge').textContent()).toBe("Misto");
    expect(errors).toEqual([]);
  }, 180_000);

  it("on a phone: cards, the laying status filter and the quick status select", async () => {
    await page.setViewportSize({ width: 400, height: 760 });
    await page.locator('[data-view-id="cableList"]').click();
    const cards = page.locator('[data-role="cable-cards"]');
    await cards.waitFor();
    await expect.poll(() => counter(page).textContent()).toBe("65 / 65 righe");
    await cards.getByLabel("Cerca codice, dispositivo, zona, tipo...").fill("sa-0");
    // SA-01..09, and the new cable, whose code matches too.
    await expect.poll(() => counter(page).textContent()).toBe("10 / 65 righe");
    // Laid: SA-01..03 set in bulk above, SA-04 and SA-07 from the fixture.
    await page.locator('[data-role="phone-status-filter"]').selectOption("posato");
    await expect.poll(() => counter(page).textContent()).toBe("5 / 65 righe");
    await saveScreenshot(page, "cable-schedule-cards");
    await cards.locator('li[data-row-id="sa-4"]').getByLabel("Stato posa").selectOption("da_posare");
    await expect.poll(() => counter(page).textContent()).toBe("4 / 65 righe");
    expect(errors).toEqual([]);
  }, 60_000);
  it("switches to the composable code and regenerates the existing codes", async () => {
    await page.setViewportSize({ width: 1500, height: 900 });
    await page.locator('[data-view-id="cableList"]').click();
    await schedule(page).waitFor();
    await page.locator('[data-role="code-format"]').click();
    const format = page.locator('[data-role="code-format-dialog"]');
    await format.getByRole("button", { name: "Usa sigla componibile" }).click();
    expect(await format.locator('[data-role="template-preview"]').textContent()).toBe("CTR-LAN-04");
    // The cable added above has a cable type without a code: with TYPE nothing can be renamed.
    await format.getByRole("button", { name: "↺ Rigenera sigle esistenti…" }).click();
    const regeneration = page.locator('[data-role="regeneration-dialog"]');
    const counts = () => regeneration.locator('[data-role="regeneration-count"]').allTextContents();
    expect(await counts()).toEqual(["60 cavi cambierebbero sigla.", "0 restano invariati."]);
    const refusal = await regeneration.textContent();
    expect(refusal).toContain("3 cavi non possono essere rigenerati: dati mancanti.");
    expect(refusal).toContain("Nessun cavo viene rinominato finché tutti possono esserlo. Correggi i dati o il formato, poi riprova.");
    expect(await regeneration.locator('[data-role="regenerate"]').isDisabled()).toBe(true);
    await regeneration.getByRole("button", { name: "Annulla" }).click();
    // Source zone and number only.
    await format.locator('[data-role="template-token"]').nth(1).getByRole("button", { name: "Rimuovi" }).click();
    expect(await format.locator('[data-role="template-preview"]').textContent()).toBe("CTR-04");
    await format.getByRole("button", { name: "✕ Chiudi" }).click();
    const prompt = page.locator('[data-role="code-format-prompt"]');
    expect(await prompt.textContent()).toContain("25 cavi già presenti avrebbero una sigla diversa.");
    await prompt.getByRole("button", { name: "Rigenera anche le sigle esistenti…" }).click();
    // The Uffici cables leave from Regia: they take its numbers after RG-20; the rest keep theirs.
    expect(await counts()).toEqual(["25 cavi cambierebbero sigla.", "38 restano invariati."]);
    expect(await regeneration.locator("li").first().textContent()).toBe("UF-01 → RG-21");
    expect(await regeneration.locator('[data-role="regenerate"]').textContent()).toBe("Rigenera 25 sigle");
    await regeneration.locator('[data-role="regenerate"]').click();
    await expect.poll(() => page.locator('[data-role="regeneration-dialog"], [data-role="code-format-dialog"]').count()).toBe(0);
    const code = (id: string) => row(page, id).locator('td[data-column="code"] input').inputValue();
    await expect.poll(() => code("uf-7")).toBe("RG-27");
    expect(await code("sa-1")).toBe("SA-01");
    await saveScreenshot(page, "cable-schedule-codes");
    expect(errors).toEqual([]);
  }, 60_000);
});
