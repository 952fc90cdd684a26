import { afterEach, describe, expect, it, vi } from "vitest";
import { emptyProjectBundle } from "../model/bundle";
import type { PageDescriptor } from "../pdf/descriptors";
import type { ExportPdfOptions, ExportResult } from "../pdf/export/exportPdf";
import type { SaveTarget } from "../platform/fileBridge";
import { buildPages, hasPageBuilder, registerPageBuilder, type PageBuilder } from "./pageBuilders";
import { createPrintJobQueue, indicatorModel, PdfJobError, type QueueDeps } from "./printJobs";
import { registerViewExportActions, subscribeViewExportActions, viewExportActions } from "./viewExportActions";
import { publishViewExportScope, subscribeViewExportScope, viewExportScope, withPublishedChoices } from "./viewExportScope";

const page = (id: string): PageDescriptor => ({ id, kind: "test", drawVector: () => {} });
const snapshot = emptyProjectBundle();
const target = (filename: string): SaveTarget => ({ kind: "web", filename });

/** A controllable pipeline: each export waits until the test lets it go, rendering pages one by one. */
function fakePipeline() {
  const written: { target: SaveTarget; pages: string[] }[] = [];
  const gates: (() => void)[] = [];
  const exportPdf = async (options: ExportPdfOptions): Promise<ExportResult> => {
    const pages: string[] = [];
    const descriptors = options.descriptors ?? [];
    for (const [i, descriptor] of descriptors.entries()) {
      await new Promise<void>((resolve) => gates.push(resolve));
      if (options.shouldCancel?.()) return { cancelled: true, pages: 0 };
      options.onProgress?.({ phase: "render", current: i + 1, total: descriptors.length });
      if (descriptor.id.startsWith("bad")) {
        options.onPageError?.(descriptor, new Error("boom"));
        continue;
      }
      pages.push(descriptor.id);
    }
    if (pages.length === 0) return { cancelled: false, pages: 0 };
    options.onProgress?.({ phase: "finalize", current: 0, total: 1 });
    written.push({ target: options.target, pages });
    return { cancelled: false, pages: pages.length };
  };
  const step = async () => {
    for (let i = 0; i < 20 && gates.length === 0; i += 1) await Promise.resolve();
    gates.shift()?.();
    for (let i = 0; i < 20; i += 1) await Promise.resolve();
  };
  return { written, exportPdf, step };
}

function queueWith(pages: Record<string, string[]>, overrides: Partial<QueueDeps> = {}) {
  const pipeline = fakePipeline();
  const queue = createPrintJobQueue({
    chooseSaveTarget: (filename) => Promise.resolve(filename.startsWith("cancel") ? null : target(filename)),
    buildPages: (scope) => Promise.resolve(scope.kind in pages ? pages[scope.kind]!.map(page) : null),
    exportPdf: pipeline.exportPdf,
    now: () => 0,
    ...overrides,
  });
  return { queue, pipeline };
}

describe("the PDF job queue", () => {
  it("queues nothing when the save dialog is cancelled", async () => {
    const { queue } = queueWith({ rack: ["r1"] });
    await expect(queue.queuePdfJob({ kind: "rack" }, "cancel.pdf", snapshot)).resolves.toEqual({ cancelled: true, job: null });
    expect(queue.jobs()).toEqual([]);
  });

  it("runs jobs one after the other, shows the second as queued, and writes each to its own target", async () => {
    const { queue, pipeline } = queueWith({ rack: ["r1", "r2"] });
    const first = queue.queuePdfJob({ kind: "rack" }, "a.pdf", snapshot);
    const second = queue.queuePdfJob({ kind: "rack" }, "b.pdf", snapshot);
    await pipeline.step();
    expect(queue.jobs().map((job) => [job.id, job.status])).toEqual([
      [1, "rendering"],
      [2, "queued"],
    ]);
    const shown = indicatorModel(queue.jobs())!;
    expect([shown.heading, shown.status, shown.bar, shown.queuedMore]).toEqual(["Esportazione a.pdf", "Generazione — pagina 1 di 2", 0.5, "+1 in coda"]);
    await pipeline.step();
    await expect(first).resolves.toMatchObject({ cancelled: false });
    expect(queue.jobs()[0]!.status).toBe("completed");
    await pipeline.step();
    await pipeline.step();
    await expect(second).resolves.toMatchObject({ cancelled: false });
    expect(pipeline.written.map((entry) => [entry.target, entry.pages])).toEqual([
      [target("a.pdf"), ["r1", "r2"]],
      [target("b.pdf"), ["r1", "r2"]],
    ]);
    // A new job drops the finished ones.
    void queue.queuePdfJob({ kind: "rack" }, "c.pdf", snapshot);
    await Promise.resolve();
    await Promise.resolve();
    expect(queue.jobs().map((job) => job.id)).toEqual([3]);
  });

  it("cancels a running job without writing, and a queued one before it starts", async () => {
    const { queue, pipeline } = queueWith({ rack: ["r1", "r2"] });
    const running = queue.queuePdfJob({ kind: "rack" }, "a.pdf", snapshot);
    const waiting = queue.queuePdfJob({ kind: "rack" }, "b.pdf", snapshot);
    await pipeline.step();
    queue.cancelPdfJob(1);
    expect(indicatorModel(queue.jobs())!.status).toMatch(/^Annullamento…/);
    queue.cancelPdfJob(2);
    await pipeline.step();
    await expect(running).resolves.toMatchObject({ cancelled: true });
    await expect(waiting).resolves.toMatchObject({ cancelled: true });
    expect(pipeline.written).toEqual([]);
    expect(queue.jobs().map((job) => job.status)).toEqual(["cancelled", "cancelled"]);
    queue.dismissPdfJob(1);
    expect(queue.jobs().map((job) => job.id)).toEqual([2]);
  });

  it("leaves a failing page out and shows it after Completato; a job with no page written fails and writes nothing", async () => {
    const { queue, pipeline } = queueWith({ rack: ["r1", "bad-2"], dinPanel: ["bad-1"], frontPanel: [] });
    const partial = queue.queuePdfJob({ kind: "rack" }, "a.pdf", snapshot);
    await pipeline.step();
    await pipeline.step();
    await expect(partial).resolves.toMatchObject({ cancelled: false });
    const done = indicatorModel(queue.jobs())!;
    expect([done.status, done.details, done.canDismiss]).toEqual(["Completato", ['Pagina "bad-2" non generata: boom'], true]);
    const empty = queue.queuePdfJob({ kind: "dinPanel" }, "b.pdf", snapshot);
    await pipeline.step();
    await expect(empty).rejects.toThrow(PdfJobError);
    expect(indicatorModel(queue.jobs())!.details).toEqual(['Pagina "bad-1" non generata: boom']);
    await expect(queue.queuePdfJob({ kind: "frontPanel" }, "c.pdf", snapshot)).rejects.toThrow("Nessun foglio da esportare.");
    await expect(queue.queuePdfJob({ kind: "commissioning" }, "d.pdf", snapshot)).rejects.toThrow(/Non ancora disponibile/);
    expect(pipeline.written.map((entry) => entry.target)).toEqual([target("a.pdf")]);
  });

  it("ends every unfinished job cancelled when the project closes, writing nothing", async () => {
    const { queue, pipeline } = queueWith({ rack: ["r1", "r2"] });
    const running = queue.queuePdfJob({ kind: "rack" }, "a.pdf", snapshot);
    const waiting = queue.queuePdfJob({ kind: "rack" }, "b.pdf", snapshot);
    await pipeline.step();
    queue.teardown();
    await pipeline.step();
    await expect(running).resolves.toMatchObject({ cancelled: true });
    await expect(waiting).resolves.toMatchObject({ cancelled: true });
    expect(pipeline.written).toEqual([]);
    const shown = indicatorModel(queue.jobs())!;
    expect(shown.details).toEqual(["Progetto chiuso durante l'esportazione. Nessun file scritto."]);
    // The next project's jobs run as usual.
    const later = queue.queuePdfJob({ kind: "rack" }, "c.pdf", snapshot);
    await pipeline.step();
    await pipeline.step();
    await expect(later).resolves.toMatchObject({ cancelled: false });
    expect(pipeline.written.map((entry) => entry.target)).toEqual([target("c.pdf")]);
  });

  it("waits for the floor plans before a whole-project or floor-plan job", async () => {
    let release = () => {};
    const waitForFloorPlans = vi.fn(() => new Promise<void>((resolve) => (release = resolve)));
    const { queue, pipeline } = queueWith({ fullProject: ["p"] }, { waitForFloorPlans });
    const job = queue.queuePdfJob({ kind: "fullProject" }, "a.pdf", snapshot);
    await Promise.resolve();
    await Promise.resolve();
    expect(queue.jobs()[0]!.status).toBe("preparing");
    release();
    await pipeline.step();
    await expect(job).resolves.toMatchObject({ cancelled: false });
    expect(waitForFloorPlans).toHaveBeenCalledTimes(1);
  });
});

describe("page builders", () => {
  const removers: (() => void)[] = [];
  afterEach(() => removers.splice(0).forEach((remove) => remove()));
  const fake = (name: string): PageBuilder => (scope) => Promise.resolve([page(`${name}:${JSON.stringify(scope)}`)]);
  const context = { snapshot, callbacks: { onProgress: () => {}, shouldCancel: () => false } };

  it("offers the whole project only with a section's builder, and builds the sections that exist in their order", async () => {
    expect(hasPageBuilder("fullProject")).toBe(false);
    removers.push(registerPageBuilder("frontPanel", fake("io")), registerPageBuilder("rack", fake("rack")), registerPageBuilder("schematicAllZones", fake("zones")));
    expect(hasPageBuilder("fullProject")).toBe(true);
    expect(hasPageBuilder("dinPanel")).toBe(false);
    const pages = await buildPages({ kind: "fullProject", choices: { z: { mode: "page" } }, subView: "panel", portLabelMode: "cable" }, context);
    expect(pages!.map((entry) => entry.id)).toEqual([
      'zones:{"kind":"schematicAllZones","zoneKeys":null,"choices":{"z":{"mode":"page"}}}',
      'rack:{"kind":"rack","scope":null}',
      'io:{"kind":"frontPanel","scope":null,"subView":"panel","portLabelMode":"cable"}',
    ]);
    expect(await buildPages({ kind: "dinPanel" }, context)).toBeNull();
  });

  it("keeps a newer builder when an older one is removed", () => {
    const removeOld = registerPageBuilder("rack", fake("old"));
    removers.push(registerPageBuilder("rack", fake("new")));
    removeOld();
    expect(hasPageBuilder("rack")).toBe(true);
  });
});

describe("the view export actions", () => {
  it("republishes only when what the menu shows changes, and runs the newest function", () => {
    const listener = vi.fn();
    const unsubscribe = subscribeViewExportActions(listener);
    const calls: string[] = [];
    registerViewExportActions("cableList", [{ key: "dialog", label: "Esporta…", group: "data", run: () => calls.push("first") }]);
    const listed = viewExportActions();
    expect(listed.map((action) => action.key)).toEqual(["cableList:dialog"]);
    registerViewExportActions("cableList", [{ key: "dialog", label: "Esporta…", group: "data", run: () => calls.push("second") }]);
    expect(viewExportActions()).toBe(listed);
    listed[0]!.run();
    expect(calls).toEqual(["second"]);
    const remove = registerViewExportActions("cableList", [{ key: "dialog", label: "Esporta…", group: "data", disabled: true, run: () => calls.push("third") }]);
    expect(viewExportActions()).not.toBe(listed);
    expect(listener).toHaveBeenCalledTimes(2);
    remove();
    expect(viewExportActions()).toEqual([]);
    listed[0]!.run();
    expect(calls).toEqual(["second"]);
    unsubscribe();
  });
});

describe("the choices a view publishes for its exports", () => {
  it("travel with the I/O mapping's and the whole project's requests while the view is shown", () => {
    const scopes = [{ kind: "frontPanel", scope: { kind: "all" } }, { kind: "fullProject", choices: null }, { kind: "rack", scope: null }] as const;
    expect(scopes.map(withPublishedChoices)).toEqual(scopes);
    const listener = vi.fn();
    const unsubscribe = subscribeViewExportScope(listener);
    const unpublish = publishViewExportScope("frontPanel", { subView: "panel", portLabelMode: "poe", selectedDeviceId: "sw" });
    // The same choices again change nothing.
    publishViewExportScope("frontPanel", { subView: "panel", portLabelMode: "poe", selectedDeviceId: "sw" });
    expect(listener).toHaveBeenCalledTimes(1);
    expect(scopes.map(withPublishedChoices)).toEqual([
      { kind: "frontPanel", scope: { kind: "all" }, subView: "panel", portLabelMode: "poe" },
      { kind: "fullProject", choices: null, subView: "panel", portLabelMode: "poe" },
      { kind: "rack", scope: null },
    ]);
    unpublish();
    unsubscribe();
    expect(viewExportScope("frontPanel")).toBeNull();
    expect(withPublishedChoices(scopes[0])).toEqual(scopes[0]);
  });
});
