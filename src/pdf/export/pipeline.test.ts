import type { jsPDF } from "jspdf";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { PageDescriptor } from "../descriptors";
import { createPdfExporter, type ExportPdfOptions, type ExportProgress, type PipelineDeps } from "./exportPdf";
import { describeImageSource, registerPageWait, waitForPageReady, type ImageLike } from "./readiness";
import { createTextFallback } from "./textFallback";

// A document that only counts its pages, and a slot that records what it mounts.
function harness(options: { mountNothing?: boolean } = {}) {
  const log: string[] = [];
  let pages = 1;
  const doc = {
    addPage: (format: string, orientation: string) => (log.push(`addPage ${format} ${orientation}`), (pages += 1)),
    deletePage: (n: number) => (log.push(`deletePage ${n}`), (pages -= 1)),
    getNumberOfPages: () => pages,
    output: () => new Blob(["%PDF"]),
  } as unknown as jsPDF;
  let mounted: string | null = null;
  const writes: unknown[] = [];
  const element = { tagName: "DIV" } as unknown as HTMLElement;
  const deps: PipelineDeps = {
    slot: () => ({
      mount: async (descriptor) => {
        mounted = descriptor.id;
        log.push(`mount ${descriptor.id}`);
        return options.mountNothing ? null : element;
      },
      unmount: async () => {
        log.push(`unmount ${mounted}`);
        mounted = null;
      },
    }),
    createDocument: ({ paper, orientation }) => (log.push(`create ${paper} ${orientation}`), doc),
    waitForFonts: async () => void log.push("fonts ready"),
    embedFonts: async () => void log.push("embed"),
    waitForReady: async () => void log.push("ready"),
    capture: async () => void log.push("capture"),
    nextFrame: async () => void log.push("frame"),
    write: async (target, blob) => void writes.push([target, blob]),
  };
  return { log, deps, writes, mounted: () => mounted, pages: () => pages };
}

const target = { kind: "web" as const, filename: "prova.pdf" };
const vector = (id: string, draw: () => void = () => {}): PageDescriptor => ({ id, kind: "sheet", drawVector: draw });
const run = (h: ReturnType<typeof harness>, options: Omit<ExportPdfOptions, "target">) => createPdfExporter(h.deps)({ target, ...options });

describe("exportPdf", () => {
  it("draws each kind of page in its order", async () => {
    const h = harness();
    const result = await run(h, {
      descriptors: [
        { id: "a", kind: "sheet", paper: "A2", orientation: "portrait", drawVector: () => void h.log.push("draw a") },
        { id: "b", kind: "cover", needsMountForVector: true, render: () => null, drawVector: (_doc, _page, element) => void h.log.push(`draw b ${element.tagName}`) },
        { id: "c", kind: "sheet", render: () => null, drawOverlay: () => void h.log.push("overlay c") },
      ],
    });
    expect(result).toEqual({ cancelled: false, pages: 3 });
    expect(h.log).toEqual([
      "fonts ready",
      "create A2 portrait",
      "embed",
      "draw a",
      "addPage a3 landscape",
      "mount b",
      "ready",
      "draw b DIV",
      "unmount b",
      "addPage a3 landscape",
      "mount c",
      "frame",
      "ready",
      "capture",
      "overlay c",
      "unmount c",
      "frame",
    ]);
    expect(h.writes).toHaveLength(1);
  });

  it("gives the browser a frame after every captured page, and after vector pages (mounted or not) once 50 ms have passed", async () => {
    const h = harness();
    let clock = 0;
    h.deps.now = () => clock;
    const page = (id: string): PageDescriptor => ({ id, kind: "sheet", drawVector: () => void ((clock += 20), h.log.push(`draw ${id}`)) });
    const mounted = (id: string): PageDescriptor => ({ id, kind: "sheet", needsMountForVector: true, render: () => null, drawVector: () => void ((clock += 20), h.log.push(`draw ${id}`)) });
    const captured = (id: string): PageDescriptor => ({ id, kind: "sheet", render: () => null, drawOverlay: () => void h.log.push(`draw ${id}`) });
    await run(h, { descriptors: [page("a"), mounted("b"), page("c"), mounted("d"), page("e"), captured("f"), captured("g")] });
    expect(h.log.filter((line) => line.startsWith("draw") || line === "frame")).toEqual(["draw a", "draw b", "draw c", "frame", "draw d", "draw e", "frame", "draw f", "frame", "frame", "draw g", "frame"]);
  });

  it("reports render progress per page, then finalize", async () => {
    const h = harness();
    const progress: ExportProgress[] = [];
    await run(h, { descriptors: [vector("a"), vector("b"), vector("c")], onProgress: (p) => progress.push(p) });
    expect(progress).toEqual([
      { phase: "render", current: 1, total: 3 },
      { phase: "render", current: 2, total: 3 },
      { phase: "render", current: 3, total: 3 },
      { phase: "finalize", current: 3, total: 3 },
    ]);
  });

  it("stops before page 3 of 5 when cancelled, writing and leaving nothing", async () => {
    const h = harness();
    let cancel = false;
    const pages = ["a", "b", "c", "d", "e"].map((id) => ({ id, kind: "sheet", render: () => null }));
    const result = await run(h, {
      descriptors: pages,
      onProgress: (p) => {
        if (p.current === 2) cancel = true;
      },
      shouldCancel: () => cancel,
    });
    expect(result).toEqual({ cancelled: true, pages: 0 });
    expect(h.writes).toEqual([]);
    expect(h.mounted()).toBeNull();
    expect(h.log.filter((line) => line.startsWith("mount"))).toEqual(["mount a", "mount b"]);
  });

  it("takes a preparation that fails after a cancel as a cancel, and passes other failures on", async () => {
    const h = harness();
    let cancel = false;
    const failing = async () => {
      cancel = true;
      throw new Error("routing stopped");
    };
    await expect(run(h, { prepare: failing, shouldCancel: () => cancel })).resolves.toEqual({ cancelled: true, pages: 0 });
    await expect(run(h, { prepare: async () => Promise.reject(new Error("layout failed")) })).rejects.toThrow("layout failed");
    await expect(run(h, { prepare: async () => ((cancel = true), [vector("a")]), shouldCancel: () => cancel })).resolves.toEqual({ cancelled: true, pages: 0 });
    const progress: ExportProgress[] = [];
    await run(h, {
      prepare: async ({ onProgress }) => (onProgress({ phase: "layout", current: 1, total: 2 }), [vector("a")]),
      onProgress: (p) => progress.push(p),
    });
    expect(progress[0]).toEqual({ phase: "layout", current: 1, total: 2 });
    expect(h.writes).toHaveLength(1);
  });

  it("unmounts a page whose drawing throws, and fails the export or leaves the page out", async () => {
    const boom = (): PageDescriptor => ({
      id: "bad",
      kind: "cover",
      needsMountForVector: true,
      render: () => null,
      drawVector: () => {
        throw new Error("no logo");
      },
    });
    const failing = harness();
    await expect(run(failing, { descriptors: [vector("a"), boom(), vector("c")] })).rejects.toThrow("no logo");
    expect(failing.mounted()).toBeNull();
    expect(failing.writes).toEqual([]);

    const lenient = harness();
    const reported: string[] = [];
    const result = await run(lenient, {
      descriptors: [boom(), vector("a"), vector("b"), boom(), vector("c"), vector("d")],
      onPageError: (descriptor, error) => reported.push(`${descriptor.id}: ${(error as Error).message}`),
    });
    expect(result).toEqual({ cancelled: false, pages: 4 });
    expect(reported).toEqual(["bad: no logo", "bad: no logo"]);
    expect(lenient.pages()).toBe(4);
    expect(lenient.mounted()).toBeNull();
    expect(lenient.writes).toHaveLength(1);
  });

  it("fails a mount that yields no page element with the page's id", async () => {
    const h = harness({ mountNothing: true });
    await expect(run(h, { descriptors: [{ id: "S-cover", kind: "cover", render: () => null }] })).rejects.toThrow(
      "Sequential export: nessun .print-a3-sheet trovato per la pagina \"S-cover\"",
    );
    expect(h.log.at(-1)).toBe("unmount S-cover");
  });

  it("writes nothing for no pages", async () => {
    const h = harness();
    await expect(run(h, { descriptors: [] })).resolves.toEqual({ cancelled: false, pages: 0 });
    await expect(run(h, { descriptors: [vector("x", () => { throw new Error("x"); })], onPageError: () => {} })).resolves.toEqual({ cancelled: false, pages: 0 });
    expect(h.writes).toEqual([]);
  });
});

// --- Readiness --------------------------------------------------------------------------------------

function image(src: string | null, state: { complete?: boolean; width?: number; optional?: boolean; fire?: "load" | "error" } = {}): ImageLike {
  const listeners = new Map<string, () => void>();
  const attributes: Record<string, string | null> = { src, "data-print-optional": state.optional ? "true" : null };
  const img = {
    tagName: "IMG",
    complete: state.complete ?? false,
    naturalWidth: state.width ?? 0,
    naturalHeight: state.width ?? 0,
    getAttribute: (name: string) => attributes[name] ?? null,
    addEventListener: (type: string, listener: () => void) => void listeners.set(type, listener),
    removeEventListener: (type: string) => void listeners.delete(type),
    decode: async () => {},
  };
  if (state.fire) setTimeout(() => listeners.get(state.fire!)?.(), 100);
  return img;
}
const page = (...images: ImageLike[]) => ({ querySelectorAll: () => images });
const now = () => Promise.resolve();

describe("page readiness", () => {
  afterEach(() => vi.useRealTimers());

  it("waits for images and registered waits together", async () => {
    vi.useFakeTimers();
    const element = page(image("data:image/png;base64,AAAA", { complete: true, width: 10 }), image("/a.png", { fire: "load", width: 5 }));
    let registered = false;
    registerPageWait(element, () => new Promise<void>((resolve) => setTimeout(() => ((registered = true), resolve()), 2000)));
    const ready = waitForPageReady(element, { waitForLibraryImages: now });
    await vi.advanceTimersByTimeAsync(2000);
    await expect(ready).resolves.toBeUndefined();
    expect(registered).toBe(true);
  });

  it("fails an image that never loads after 25 s, unless it is optional", async () => {
    vi.useFakeTimers();
    const never = page(image("https://files.example/" + "x".repeat(100) + ".png"));
    const ready = waitForPageReady(never, { waitForLibraryImages: now });
    const caught = ready.catch((error: Error) => error.message);
    await vi.advanceTimersByTimeAsync(24_999);
    let settled = false;
    void caught.then(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await caught).toBe(
      `Timeout in attesa del caricamento di un'immagine necessaria all'esportazione PDF (https://files.example/${"x".repeat(58)}…)`,
    );
    const optional = waitForPageReady(page(image("/slow.png", { optional: true }), image("/broken.png", { optional: true, fire: "error" })), { waitForLibraryImages: now });
    await vi.advanceTimersByTimeAsync(25_000);
    await expect(optional).resolves.toBeUndefined();
  });

  it("fails a broken image with its source", async () => {
    vi.useFakeTimers();
    const broken = waitForPageReady(page(image("blob:http://x/1", { fire: "error" })), { waitForLibraryImages: now }).catch((e: Error) => e.message);
    await vi.advanceTimersByTimeAsync(100);
    expect(await broken).toBe("Impossibile caricare un'immagine necessaria all'esportazione PDF (blob URL)");
  });

  it.each([
    ["a data URL", "data:image/png;base64," + "A".repeat(4096), "data URL (3 KB)"],
    ["a blob URL", "blob:http://127.0.0.1/abc", "blob URL"],
    ["an address", "/fonts/logo.png", "/fonts/logo.png"],
    ["no source", null, "(nessun src)"],
  ])("describes %s", (_what, src, text) => expect(describeImageSource(src)).toBe(text));
});

// --- Text fallback ----------------------------------------------------------------------------------

describe("text fallback", () => {
  const hebrew = {
    id: "he",
    script: "Hebr",
    table: {
      Cliente: "לקוח",
      "Foglio {0} di {1}": "גיליון {0} מתוך {1}",
      "plural|{n} fogli": { one: "גיליון אחד", two: "שני גיליונות", other: "{n} גיליונות" },
    },
    english: { Cliente: "Client", "Foglio {0} di {1}": "Sheet {0} of {1}", "{n} fogli": "{n} sheets" },
  };

  it.each([
    ["לקוח", "Client"],
    ["גיליון 2 מתוך 5", "Sheet 2 of 5"],
    ["3 גיליונות", "3 sheets"],
    ["גיליון אחד", "1 sheets"],
    ["רשת → מתג", "רשת -> מתג"],
    ["A ← B\u2011C\u202FD", "A <- B-C D"],
    ["Hotel Miramare", "Hotel Miramare"],
  ])("prints %j under Hebrew as %j", (text, shown) => expect(createTextFallback(hebrew)(text)).toBe(shown));

  it("leaves Italian and other Latin-script languages as they are", () => {
    const italian = createTextFallback({ id: "it", script: "Latn", table: undefined, english: {} });
    expect(italian("Cavo → switch")).toBe("Cavo → switch");
  });
});
