// The drawing's raster background: the inline data URL, else the project file loaded through the
// file cache (an object URL on screen, released when replaced or unmounted; a data URL for
// printing), and the raster half of print readiness.
import { useEffect, useState } from "react";
import { downloadProjectFile } from "../../cloud/projectFiles";
import type { Drawing } from "../../drawing/types";
import { translate } from "../../i18n";

export type RasterState = { status: "none" } | { status: "loading" } | { status: "ready"; href: string } | { status: "unavailable" };

export type RasterLoader = (fileId: string) => Promise<{ blob: Blob } | null>;

const NONE: RasterState = { status: "none" };

function readAsDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(typeof reader.result === "string" ? reader.result : "");
    reader.onerror = () => reject(reader.error ?? new Error("read failed"));
    reader.readAsDataURL(blob);
  });
}

export function usePlanRaster(drawing: Pick<Drawing, "rasterBackground" | "rasterFileId"> | null, printing: boolean, load: RasterLoader = downloadProjectFile): RasterState {
  const inline = drawing?.rasterBackground?.dataUrl ?? null;
  const fileId = inline ? null : (drawing?.rasterFileId ?? null);
  const [loaded, setLoaded] = useState<{ fileId: string; printing: boolean; state: RasterState } | null>(null);
  useEffect(() => {
    if (!fileId) return;
    let alive = true;
    let objectUrl: string | null = null;
    // Until the answer comes, the state of another file or mode reads as loading (below).
    void load(fileId)
      .then(async (answer) => {
        if (!answer) return { status: "unavailable" } as const;
        if (printing) return { status: "ready", href: await readAsDataUrl(answer.blob) } as const;
        objectUrl = URL.createObjectURL(answer.blob);
        if (!alive) URL.revokeObjectURL(objectUrl);
        return { status: "ready", href: objectUrl } as const;
      })
      .catch(() => ({ status: "unavailable" }) as const)
      .then((state) => {
        if (alive) setLoaded({ fileId, printing, state });
      });
    return () => {
      alive = false;
      if (objectUrl) URL.revokeObjectURL(objectUrl);
    };
  }, [fileId, printing, load]);
  if (inline) return { status: "ready", href: inline };
  if (!fileId) return NONE;
  return loaded && loaded.fileId === fileId && loaded.printing === printing ? loaded.state : { status: "loading" };
}

export const RASTER_TIMEOUT_MS = 30_000;

/**
 * The raster half of print readiness, fed with each new raster state: resolves at once without a
 * raster file (or with an inline raster), fails for an unavailable one, and waits at most 30 s.
 */
export class RasterReadiness {
  #state: RasterState = NONE;
  #name = "";
  #needed = false;
  #waiters = new Set<{ resolve(): void; reject(error: Error): void }>();

  update(drawing: Pick<Drawing, "id" | "name" | "rasterBackground" | "rasterFileId"> | null, state: RasterState): void {
    this.#needed = Boolean(drawing && drawing.rasterFileId && !drawing.rasterBackground?.dataUrl);
    this.#name = drawing ? drawing.name || drawing.id : "";
    this.#state = state;
    for (const waiter of [...this.#waiters]) this.#settle(waiter);
  }

  #settle(waiter: { resolve(): void; reject(error: Error): void }): boolean {
    if (!this.#needed || this.#state.status === "ready" || this.#state.status === "none") {
      this.#waiters.delete(waiter);
      waiter.resolve();
      return true;
    }
    if (this.#state.status === "unavailable") {
      this.#waiters.delete(waiter);
      waiter.reject(new Error(translate('Impossibile caricare lo sfondo raster del disegno "{0}" necessario all\'esportazione PDF', [this.#name])));
      return true;
    }
    return false;
  }

  wait(timeoutMs: number = RASTER_TIMEOUT_MS): Promise<void> {
    return new Promise<void>((resolve, reject) => {
      let timer: ReturnType<typeof setTimeout> | null = null;
      const waiter = {
        resolve: () => {
          if (timer) clearTimeout(timer);
          resolve();
        },
        reject: (error: Error) => {
          if (timer) clearTimeout(timer);
          reject(error);
        },
      };
      this.#waiters.add(waiter);
      if (this.#settle(waiter)) return;
      const name = this.#name;
      timer = setTimeout(() => {
        this.#waiters.delete(waiter);
        // Not translated: it names an internal time-out for the logs.
        reject(new Error(`Timeout in attesa dello sfondo raster del disegno "${name}"`));
      }, timeoutMs);
    });
  }
}
