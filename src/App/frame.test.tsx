import { renderToString } from "react-dom/server";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useConfirm } from "../components/ConfirmProvider";
import { isPaletteShortcut, paletteShortcutLabel } from "./paletteShortcut";
import { carryOutPrintRequest, combinedPrintFileName, PRINT_DELAY_MS, type PrintHost } from "./printRequests";
import { recoveryPasswordProblem, signUpProblem } from "./signInChecks";
import { initialView, isViewId, VIEW_IDS } from "../goTo/views";

describe("the sign-in screens' checks", () => {
  const draft = { password: "segreta1", confirmation: "segreta1", ageDeclared: true, termsKnown: true, termsAccepted: true };

  it.each([
    ["everything in order", {}, null],
    ["different passwords, before anything else", { confirmation: "altra", ageDeclared: false, termsAccepted: false }, "Le due password non coincidono."],
    ["no age declaration, before the terms", { ageDeclared: false, termsAccepted: false }, "Per creare un account Zunta devi avere almeno 18 anni."],
    ["known terms not accepted", { termsAccepted: false }, "Per creare l’account accetta le Condizioni d’uso."],
    ["unknown terms (nothing to accept)", { termsKnown: false, termsAccepted: false }, null],
  ])("of sign-up with %s", (_, change, problem) => {
    expect(signUpProblem({ ...draft, ...change })).toBe(problem);
  });

  it.each([
    ["abcdef", "abcdef", null],
    ["abcde", "abcdf", "Le due password non coincidono."],
    ["abcde", "abcde", "La password deve avere almeno 6 caratteri."],
  ])("of a new password %s / %s", (password, confirmation, problem) => {
    expect(recoveryPasswordProblem(password, confirmation)).toBe(problem);
  });
});

describe("the workspace's views and keys", () => {
  it("has thirteen views and opens on the field view on phones", () => {
    expect(VIEW_IDS).toHaveLength(13);
    expect(initialView(true)).toBe("field");
    expect(initialView(false)).toBe("overview");
    expect(isViewId("cableList")).toBe(true);
    expect(isViewId("dashboard")).toBe(false);
  });

  it.each([
    [{ key: "k", ctrlKey: true }, true],
    [{ key: "K", metaKey: true }, true],
    [{ key: "k", ctrlKey: true, shiftKey: true }, false],
    [{ key: "k", ctrlKey: true, altKey: true }, false],
    [{ key: "k" }, false],
    [{ key: "j", ctrlKey: true }, false],
  ])("takes %j as the palette's key: %s", (keys, expected) => {
    expect(isPaletteShortcut({ ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...keys })).toBe(expected);
  });

  it("labels the key for the platform", () => {
    expect(paletteShortcutLabel("macOS")).toBe("⌘K");
    expect(paletteShortcutLabel("iOS")).toBe("⌘K");
    expect(paletteShortcutLabel("Windows")).toBe("Ctrl+K");
  });
});

describe("print requests", () => {
  afterEach(() => vi.useRealTimers());

  const afterPrint: (() => void)[] = [];
  function host(pdf: () => Promise<void>) {
    const events: string[] = [];
    const printHost: PrintHost = {
      queuePdfJob: (slot, request) => (events.push(`queued ${slot} ${request.filename}`), pdf()),
      printPage: () => events.push("printed"),
      onAfterPrint: (listener) => {
        afterPrint.push(listener);
        return () => afterPrint.splice(afterPrint.indexOf(listener) >>> 0, 1);
      },
      alert: (message) => events.push(`alert ${message}`),
      setTimeout: (run, ms) => setTimeout(run, ms),
      clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    };
    return { events, printHost };
  }

  it("queues a PDF and clears it when the job ends, reporting a failure", async () => {
    const ok = host(async () => {});
    const cleared: string[] = [];
    carryOutPrintRequest("rack", { format: "pdf", filename: "rack.pdf" }, ok.printHost, () => cleared.push("rack"));
    // Abandoned at once (a remount), a request queues nothing.
    carryOutPrintRequest("rack", { format: "pdf", filename: "other.pdf" }, ok.printHost, () => cleared.push("other"))();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(ok.events).toEqual(["queued rack rack.pdf"]);
    expect(cleared).toEqual(["rack"]);

    const failing = host(() => Promise.reject(new Error("disco pieno")));
    carryOutPrintRequest("cableList", { format: "pdf", filename: "cavi.pdf" }, failing.printHost, () => cleared.push("cableList"));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(failing.events).toEqual(["queued cableList cavi.pdf", "alert Esportazione PDF non riuscita: disco pieno"]);
    expect(cleared).toEqual(["rack", "cableList"]);
  });

  it("prints the page 50 ms later and ends the print when the browser's print closes, unless the request was abandoned", () => {
    vi.useFakeTimers();
    const { events, printHost } = host(async () => {});
    const cleared: string[] = [];
    carryOutPrintRequest("schematicZones", { format: "print", filename: "schema" }, printHost, () => cleared.push("done"));
    vi.advanceTimersByTime(PRINT_DELAY_MS - 1);
    expect(events).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(events).toEqual(["printed"]);
    expect(cleared).toEqual([]);
    afterPrint[0]!();
    expect(cleared).toEqual(["done"]);
    expect(afterPrint).toEqual([]);

    const abandon = carryOutPrintRequest("rack", { format: "print", filename: "rack" }, printHost, () => cleared.push("rack"));
    abandon();
    vi.advanceTimersByTime(PRINT_DELAY_MS);
    expect(events).toEqual(["printed"]);
  });

  it("prints a waited request once its pages are ready, never before the delay, and prints nothing when they fail", async () => {
    vi.useFakeTimers();
    const { events, printHost } = host(async () => {});
    const cleared: string[] = [];
    let ready = () => {};
    const wait = vi.fn(() => new Promise<void>((resolve) => (ready = resolve)));
    carryOutPrintRequest("deviceLayout", { format: "print", filename: "piani" }, printHost, () => cleared.push("plans"), wait);
    vi.advanceTimersByTime(PRINT_DELAY_MS - 1);
    expect(wait).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    await vi.advanceTimersByTimeAsync(1000);
    expect(events).toEqual([]);
    ready();
    await vi.advanceTimersByTimeAsync(0);
    expect(events).toEqual(["printed"]);
    afterPrint[0]!();
    expect(cleared).toEqual(["plans"]);

    const failing = () => Promise.reject(new Error("Impossibile caricare lo sfondo raster del disegno \"Piano terra\" necessario all'esportazione PDF"));
    carryOutPrintRequest("fullProject", { format: "print", filename: "tutto" }, printHost, () => cleared.push("all"), failing);
    await vi.advanceTimersByTimeAsync(PRINT_DELAY_MS);
    expect(events).toEqual(["printed", "alert Impossibile caricare lo sfondo raster del disegno \"Piano terra\" necessario all'esportazione PDF"]);
    expect(cleared).toEqual(["plans", "all"]);
  });

  it.each([
    ["fullProject", "Villa Rossi", "Villa Rossi_completo.pdf"],
    ["fullProject", "  ", "progetto_completo.pdf"],
    ["chosenZones", "Villa Rossi", "Villa Rossi_zone-selezionate.pdf"],
    ["allZones", null, "schema_tutte-le-zone.pdf"],
    ["chosenZones", "", "schema_zone-selezionate.pdf"],
  ] as const)("names a combined %s print of %j %s", (kind, name, file) => {
    expect(combinedPrintFileName(kind, name)).toBe(file);
  });
});

describe("the confirmation dialog", () => {
  it("refuses to be used outside its provider", () => {
    function Asking() {
      useConfirm();
      return null;
    }
    expect(() => renderToString(<Asking />)).toThrow("useConfirm must be used within a ConfirmProvider");
  });
});
