// Page readiness before a mounted page is drawn or captured: the waits its components registered
// (the cover's logos …), the product images of the image cache, and every image in the page.
import { translate } from "../../i18n";
import { waitForLibraryImages } from "../../library/imageLoads";

export const IMAGE_TIMEOUT_MS = 25_000;
export const LIBRARY_IMAGES_TIMEOUT_MS = 30_000;

const waits = new WeakMap<object, (() => Promise<unknown>)[]>();

/** A page component asks the capture to wait for something of its own. */
export function registerPageWait(element: object, wait: () => Promise<unknown>): () => void {
  const list = waits.get(element) ?? [];
  list.push(wait);
  waits.set(element, list);
  return () => {
    const current = waits.get(element);
    if (current) waits.set(element, current.filter((entry) => entry !== wait));
  };
}

export function removePageWaits(element: object): void {
  waits.delete(element);
}

/** The parts of an image element readiness looks at (an `img`, or an SVG `image`). */
export interface ImageLike {
  tagName: string;
  complete?: boolean;
  naturalWidth?: number;
  naturalHeight?: number;
  getAttribute(name: string): string | null;
  addEventListener(type: string, listener: () => void, options?: { once?: boolean }): void;
  removeEventListener(type: string, listener: () => void): void;
  decode?: () => Promise<void>;
}

export interface PageLike {
  querySelectorAll(selectors: string): ArrayLike<unknown> & Iterable<unknown>;
}

/** How an error names an image's source. */
export function describeImageSource(src: string | null | undefined): string {
  if (!src) return translate("(nessun src)");
  if (src.startsWith("data:")) {
    const comma = src.indexOf(",");
    const payload = comma >= 0 ? src.length - comma - 1 : src.length;
    const bytes = src.slice(0, comma).endsWith(";base64") ? (payload * 3) / 4 : payload;
    return `data URL (${Math.max(1, Math.round(bytes / 1024))} KB)`;
  }
  if (src.startsWith("blob:")) return "blob URL";
  return src.length > 80 ? src.slice(0, 80) + "…" : src;
}

function sourceOf(image: ImageLike): string | null {
  if (image.tagName.toLowerCase() === "img") return (image as ImageLike & { currentSrc?: string }).currentSrc || image.getAttribute("src");
  return image.getAttribute("href") ?? image.getAttribute("xlink:href");
}

const hasSize = (image: { naturalWidth?: number; naturalHeight?: number }) => (image.naturalWidth ?? 0) > 0 && (image.naturalHeight ?? 0) > 0;

// An SVG `image` has no load state of its own: its address is loaded into a probe image.
function loadable(image: ImageLike): ImageLike | null {
  if (image.tagName.toLowerCase() === "img") return image;
  const src = sourceOf(image);
  const Probe = (globalThis as { Image?: new () => HTMLImageElement }).Image;
  if (!src || !Probe) return null;
  const probe = new Probe();
  probe.src = src;
  return probe;
}

async function waitForImage(image: ImageLike, timeoutMs: number): Promise<void> {
  const optional = image.getAttribute("data-print-optional") === "true";
  const source = describeImageSource(sourceOf(image));
  const target = loadable(image);
  const failed = () => new Error(translate("Impossibile caricare un'immagine necessaria all'esportazione PDF ({0})", [source]));
  if (!target) {
    if (optional) return;
    throw failed();
  }
  if (target.complete && hasSize(target)) return;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let settle: (() => void) | undefined;
  const loaded = new Promise<"loaded">((resolve) => {
    settle = () => resolve("loaded");
    target.addEventListener("load", settle, { once: true });
    target.addEventListener("error", settle, { once: true });
    if (target.complete) resolve("loaded");
  });
  const timeout = new Promise<"timeout">((resolve) => (timer = setTimeout(() => resolve("timeout"), timeoutMs)));
  const outcome = await Promise.race([loaded, timeout]);
  clearTimeout(timer);
  if (settle) {
    target.removeEventListener("load", settle);
    target.removeEventListener("error", settle);
  }
  if (outcome === "timeout") {
    if (optional) return;
    throw new Error(translate("Timeout in attesa del caricamento di un'immagine necessaria all'esportazione PDF ({0})", [source]));
  }
  try {
    await target.decode?.();
  } catch {
    // A broken image is told by its size below.
  }
  if (!hasSize(target) && !optional) throw failed();
}

export interface ReadinessOptions {
  imageTimeoutMs?: number;
  waitForLibraryImages?: (timeoutMs: number) => Promise<void>;
}

/** Resolves when the page can be drawn; fails with the first image or registered wait that fails. */
export async function waitForPageReady(element: PageLike, options: ReadinessOptions = {}): Promise<void> {
  await (options.waitForLibraryImages ?? waitForLibraryImages)(LIBRARY_IMAGES_TIMEOUT_MS);
  const registered = (waits.get(element) ?? []).map((wait) => wait());
  const images = [...element.querySelectorAll("img, svg image")].map((image) => waitForImage(image as ImageLike, options.imageTimeoutMs ?? IMAGE_TIMEOUT_MS));
  await Promise.all([...registered, ...images]);
}
