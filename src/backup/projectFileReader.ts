// Reads an imported project file off the page's thread, so a large backup never stalls it; where
// the page has no workers, or the worker cannot start, the same reading runs here.
import { languageWorkerName } from "../i18n";
import { readProjectFile, type ProjectFileReading } from "./projectFile";

export interface ReadingWorker {
  postMessage(message: { text: string }): void;
  terminate(): void;
  addEventListener(type: "message", listener: (event: MessageEvent) => void): void;
  addEventListener(type: "error", listener: (event: ErrorEvent) => void): void;
}

export type ReadingWorkerFactory = () => ReadingWorker;

function defaultFactory(): ReadingWorkerFactory | null {
  if (typeof Worker !== "function") return null;
  return () => new Worker(new URL("./projectFileWorker.ts", import.meta.url), { type: "module", name: languageWorkerName() });
}

/** Undefined factory: the page's workers where it has them; null: on this thread. */
export function readProjectFileOffThread(text: string, factory: ReadingWorkerFactory | null = defaultFactory()): Promise<ProjectFileReading> {
  if (!factory) return readProjectFile(text);
  return new Promise<ProjectFileReading>((resolve, reject) => {
    let worker: ReadingWorker;
    try {
      worker = factory();
    } catch {
      resolve(readProjectFile(text));
      return;
    }
    let answered = false;
    worker.addEventListener("message", (event) => {
      if (answered) return;
      answered = true;
      worker.terminate();
      const data = event.data as { type?: string; reading?: ProjectFileReading; message?: string } | null;
      if (data?.type === "done" && data.reading) resolve(data.reading);
      else reject(new Error(data?.message ?? "project file reading failed"));
    });
    worker.addEventListener("error", (event) => {
      if (answered) return;
      answered = true;
      event.preventDefault?.();
      worker.terminate();
      // A worker that cannot be used: the same reading on this thread.
      resolve(readProjectFile(text));
    });
    worker.postMessage({ text });
  });
}
