// @vitest-environment jsdom
// The schedule through the real provider: a branched cable's rows share its edits, bulk actions
// act once per cable, a column filter can empty the table, and the detail panel opens the schematic.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { createDrawingRecord } from "../../drawing/drawingRecord";
import type { CableRoute } from "../../model/catalogRecords";
import { ProjectProvider } from "../../provider/ProjectProvider";
import { hydrateCatalogStores } from "../../stores/catalogDocument";
import { ConfirmProvider } from "../ConfirmProvider";
import { stubNavigation, WithNavigation } from "../GoTo/navigation.fixture";
import { CableListPage } from "./CableListPage";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const PROJECT = {
  devices: [
    { id: "a", typeId: "switch-24p", label: "Switch A", zone: "Sala", x: 0, y: 0 },
    { id: "b", typeId: "switch-24p", label: "Switch B", zone: "Regia", x: 400, y: 0 },
  ],
  connections: [
    {
      id: "c1",
      code: "AV-01",
      type: "lan",
      fromDeviceId: "a",
      fromPortId: "lan-1",
      toDeviceId: "b",
      toPortId: "lan-1",
      slackMeters: 1.5,
      toEndpoints: [
        { id: "b1", deviceId: "b", portId: "lan-2" },
        { id: "b2", deviceId: "b", portId: "lan-3" },
      ],
    },
    { id: "c2", code: "AV-02", type: "lan", fromDeviceId: "a", fromPortId: "lan-4", toDeviceId: "b", toPortId: "lan-4" },
  ],
};

let root: Root | null = null;
let host: HTMLElement | null = null;
afterEach(() => {
  act(() => root?.unmount());
  host?.remove();
  root = null;
});

function mount(calls: unknown[][] = [], project: unknown = PROJECT) {
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  act(() =>
    root!.render(
      <ConfirmProvider>
        <ProjectProvider initialProject={structuredClone(project)}>
          <WithNavigation navigation={stubNavigation("cableList", calls)}>
            <CableListPage />
          </WithNavigation>
        </ProjectProvider>
      </ConfirmProvider>,
    ),
  );
  return host;
}

const rows = (page: HTMLElement) => [...page.querySelectorAll<HTMLTableRowElement>("tr[data-row-id]")];
const cell = (row: HTMLElement, key: string) => row.querySelector<HTMLElement>(`td[data-column="${key}"]`)!;
const input = (row: HTMLElement, key: string) => cell(row, key).querySelector("input")!;

function type(element: HTMLInputElement, text: string) {
  act(() => {
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    setter.call(element, text);
    element.dispatchEvent(new Event("input", { bubbles: true }));
  });
}
const blur = (element: HTMLElement) =>
  act(() => {
    element.dispatchEvent(new FocusEvent("focusout", { bubbles: true }));
  });
const click = (element: Element) =>
  act(() => {
    (element as HTMLElement).click();
  });
const button = (page: HTMLElement, role: string) => page.querySelector<HTMLButtonElement>(`[data-role="${role}"]`)!;

const detailField = (page: HTMLElement, label: string) =>
  [...page.querySelectorAll<HTMLLabelElement>('[data-role="cable-detail"] label')].find((entry) => entry.textContent.startsWith(label))!.querySelector("input")!;

describe("the cable schedule", () => {
  it("shows a two-branch cable as three rows that all take a code typed on a branch row", () => {
    const page = mount();
    expect(rows(page).map((row) => row.dataset.rowId)).toEqual(["c1", "c1:branch:b1", "c1:branch:b2", "c2"]);
    expect(page.querySelector('[data-role="cable-counter"]')!.textContent).toBe("4 / 4 cavi");
    const branch = rows(page)[1]!;
    type(input(branch, "code"), "AV-09");
    blur(input(branch, "code"));
    expect(rows(page).filter((row) => input(row, "code").value === "AV-09").map((row) => row.dataset.rowId)).toEqual(["c1:branch:b1", "c1:branch:b2", "c1"].sort());
  });

  it("reads a length typed with a comma and ignores text that is no number", () => {
    const page = mount();
    const length = () => input(rows(page).find((row) => row.dataset.rowId === "c2")!, "lengthMeters");
    type(length(), "12,5");
    blur(length());
    type(length(), "molto");
    blur(length());
    expect(length().value).toBe("12,5");
    // The panel, opened afterwards, reads the stored value back.
    click(cell(rows(page).find((row) => row.dataset.rowId === "c2")!, "signalLabel"));
    expect(detailField(page, "Lunghezza (m)").value).toBe("12,5");
  });

  it("adds +Δ once per cable when a cable is selected with its branch rows", () => {
    const page = mount();
    click(page.querySelector('th input[type="checkbox"]')!);
    expect(button(page, "bulk-bar").textContent).toContain("4 selezionati");
    type(page.querySelector<HTMLInputElement>('[data-role="bulk-bar"] input[aria-label="Scorta"]')!, "2");
    click(button(page, "bulk-slack"));
    // The slack column is not shown by default: the detail panel reads the cable back.
    click(cell(rows(page).find((row) => row.dataset.rowId === "c1:branch:b2")!, "signalLabel"));
    expect(detailField(page, "Scorta (m)").value).toBe("3,5");
    click(cell(rows(page).find((row) => row.dataset.rowId === "c2")!, "signalLabel"));
    expect(detailField(page, "Scorta (m)").value).toBe("2");
  });

  it("empties the table with Nessuno and shows every row again once all values are ticked", () => {
    const page = mount();
    const header = page.querySelector<HTMLElement>('th[data-column="code"]')!;
    click(header.querySelector('[data-role="column-filter"]')!);
    const popover = () => header.querySelector<HTMLElement>('[data-role="column-filter-popover"]')!;
    click([...popover().querySelectorAll("button")].find((entry) => entry.textContent === "Nessuno")!);
    expect(rows(page)).toHaveLength(0);
    expect(page.textContent).toContain("Nessun cavo corrisponde ai filtri correnti.");
    expect(button(page, "clear-filters").textContent).toBe("▾ 1 filtro · ✕");
    for (const box of popover().querySelectorAll<HTMLInputElement>('input[type="checkbox"]')) click(box);
    expect(rows(page)).toHaveLength(4);
    expect(page.querySelector('[data-role="clear-filters"]')).toBeNull();
  });

  it("opens the row's cable in the schematic from the detail panel", () => {
    const calls: unknown[][] = [];
    const page = mount(calls);
    click(cell(rows(page)[0]!, "signalLabel"));
    click(button(page, "open-schematic"));
    expect(calls).toContainEqual(["openSchematicProperties"]);
  });

  it("estimates a cable's length on the project's floor plan and copies it into the length", () => {
    const drawing = { ...createDrawingRecord({ sourceType: "dxf", width: 1000, height: 1000, name: "Piano terra" }), id: "d1", units: "m", scale: 0.01 };
    const route: CableRoute = { id: "r", drawingId: "d1", name: "Dorsale", points: [{ x: 0, y: 100 }, { x: 300, y: 100 }], fromZone: "Regia", toZone: "Sala", signalTypes: ["lan"] };
    hydrateCatalogStores({ drawings: [drawing], deviceLayoutRoutes: [route] });
    try {
      const placed = {
        ...PROJECT,
        devices: [
          { ...PROJECT.devices[0]!, layoutDrawingId: "d1", layoutX: 0, layoutY: 0 },
          { ...PROJECT.devices[1]!, layoutDrawingId: "d1", layoutX: 300, layoutY: 400 },
        ],
      };
      const page = mount([], placed);
      click(cell(rows(page).find((row) => row.dataset.rowId === "c2")!, "signalLabel"));
      const panel = page.querySelector<HTMLElement>('[data-role="cable-detail"]')!;
      expect(panel.textContent).toContain("Stima da planimetria: 7.0 m (via Dorsale)");
      click([...panel.querySelectorAll("button")].find((entry) => entry.textContent === "Usa questo valore")!);
      expect(input(rows(page).find((row) => row.dataset.rowId === "c2")!, "lengthMeters").value).toBe("7");
    } finally {
      hydrateCatalogStores({});
    }
  });

  it("renders a large schedule's rows near the scrolled window only", () => {
    const spares = Array.from({ length: 400 }, (_, i) => ({ id: `s${i + 1}`, code: `SP-${i + 1}`, type: "lan", fromDeviceId: null, fromPortId: null, toDeviceId: null, toPortId: null, spare: true, fromZone: "A", toZone: "B" }));
    const page = mount([], { connections: spares });
    expect(page.querySelector('[data-role="cable-counter"]')!.textContent).toBe("400 / 400 cavi");
    expect(rows(page).length).toBeLessThan(100);
    expect(rows(page)[0]!.dataset.rowId).toBe("s1");
    const wrap = page.querySelector<HTMLElement>(".cable-table-wrap")!;
    Object.defineProperty(wrap, "scrollTop", { value: 200 * 30, configurable: true });
    act(() => {
      wrap.dispatchEvent(new Event("scroll"));
    });
    const shownIds = rows(page).map((row) => row.dataset.rowId);
    expect(shownIds).toContain("s201");
    expect(shownIds).not.toContain("s1");
  });

  it("never carries a typed, unwritten note over to the cable that takes its place in a long table", () => {
    const spares = Array.from({ length: 400 }, (_, i) => ({ id: `s${i + 1}`, code: `SP-${i + 1}`, type: "lan", fromDeviceId: null, fromPortId: null, toDeviceId: null, toPortId: null, spare: true, fromZone: "A", toZone: "B", notes: "" }));
    const page = mount([], { connections: spares });
    const notes = () => input(rows(page)[0]!, "notes");
    type(notes(), "da rifare");
    expect(notes().value).toBe("da rifare");
    // A search puts SP-7 where SP-1 was; its empty notes equal SP-1's stored ones.
    type(page.querySelector<HTMLInputElement>(".cable-search")!, "SP-7");
    expect(rows(page)[0]!.dataset.rowId).toBe("s7");
    expect(notes().value).toBe("");
    blur(notes());
    expect([...page.querySelectorAll<HTMLInputElement>('td[data-column="notes"] input')].every((entry) => entry.value === "")).toBe(true);
  });
  it("switches to a composable code and regenerates the codes from the close prompt", () => {
    const page = mount();
    const dialog = (role: string) => document.querySelector<HTMLElement>(`[data-role="${role}"]`);
    const closeButton = (role: string) => [...dialog(role)!.querySelectorAll("button")].find((entry) => entry.textContent === "✕ Chiudi")!;
    click(button(page, "code-format"));
    click(button(page, "template-toggle"));
    expect(button(page, "template-preview").textContent).toBe("CTR-LAN-04");
    // Without the source zone the fixture's cables can all be coded (their zones carry no code).
    click(dialog("template-editor")!.querySelector('[data-role="template-token"] button[aria-label="Rimuovi"]')!);
    expect(button(page, "template-preview").textContent).toBe("LAN-04");
    click(closeButton("code-format-dialog"));
    expect(dialog("code-format-prompt")!.textContent).toContain("2 cavi già presenti avrebbero una sigla diversa.");
    click(button(page, "prompt-regenerate"));
    expect([...dialog("regeneration-dialog")!.querySelectorAll('[data-role="regeneration-count"]')].map((line) => line.textContent)).toEqual(["2 cavi cambierebbero sigla.", "0 restano invariati."]);
    // A cancelled regeneration returns to the format dialog; nothing is renamed.
    click([...dialog("regeneration-dialog")!.querySelectorAll("button")].find((entry) => entry.textContent === "Annulla")!);
    expect(dialog("code-format-dialog")).not.toBeNull();
    expect(input(rows(page)[0]!, "code").value).toBe("AV-01");
    click(closeButton("code-format-dialog"));
    click(button(page, "prompt-regenerate"));
    expect(button(page, "regenerate").textContent).toBe("Rigenera 2 sigle");
    click(button(page, "regenerate"));
    expect(dialog("code-format-dialog") ?? dialog("regeneration-dialog")).toBeNull();
    expect(rows(page).map((row) => input(row, "code").value)).toEqual(["LAN-01", "LAN-01", "LAN-01", "LAN-02"]);
  });

  it("closes the format dialog without a prompt after switching only the local tag", () => {
    const page = mount();
    click(button(page, "code-format"));
    click(button(page, "local-tag"));
    click([...document.querySelectorAll('[data-role="code-format-dialog"] button')].find((entry) => entry.textContent === "✕ Chiudi")!);
    expect(document.querySelector('[data-role="code-format-dialog"], [data-role="code-format-prompt"]')).toBeNull();
  });

  it("folds views, columns, rules and the code format into ⚙ Tabella ▾ on a narrow window", () => {
    const was = window.matchMedia;
    window.matchMedia = ((query: string) => ({ matches: query === "(max-width: 1180px)", media: query, addEventListener: () => undefined, removeEventListener: () => undefined })) as unknown as typeof window.matchMedia;
    try {
      const page = mount();
      const menu = page.querySelector('[data-role="table-menu"]')!;
      expect(menu.querySelector("summary")!.textContent).toBe("⚙ Tabella ▾");
      expect(["views-menu", "columns-menu", "rules-button", "code-format"].map((role) => menu.contains(button(page, role)))).toEqual([true, true, true, true]);
      expect(button(page, "rules-button").textContent).toBe("🎨 Regole colore…");
      click(button(page, "code-format"));
      expect(document.querySelector('[data-role="code-format-dialog"]')).not.toBeNull();
    } finally {
      window.matchMedia = was;
    }
  });
});
