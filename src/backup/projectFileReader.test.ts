import { describe, expect, it } from "vitest";
import { readProjectFileOffThread, type ReadingWorker } from "./projectFileReader";
import { readProjectFile } from "./projectFile";

/** A worker that runs the real reading and answers as the page's would, or fails to start. */
function fakeWorker(mode: "answer" | "fail"): { factory: () => ReadingWorker; terminated: () => boolean } {
  let terminated = false;
  const listeners: Record<string, ((event: never) => void)[]> = { message: [], error: [] };
  const worker: ReadingWorker = {
    postMessage: ({ text }) => {
      if (mode === "fail") setTimeout(() => listeners.error!.forEach((listener) => listener({ message: "no worker", preventDefault() {} } as never)));
      else void readProjectFile(text).then((reading) => listeners.message!.forEach((listener) => listener({ data: structuredClone({ type: "done", reading }) } as never)));
    },
    terminate: () => (terminated = true),
    addEventListener: (type: string, listener: (event: never) => void) => listeners[type]!.push(listener),
  };
  return { factory: () => worker, terminated: () => terminated };
}

describe("reading a project file off the page's thread", () => {
  it("takes the worker's reading, and reads on this thread when the worker cannot start", async () => {
    for (const mode of ["answer", "fail"] as const) {
      const { factory, terminated } = fakeWorker(mode);
      expect(await readProjectFileOffThread('{"devices":[],"zones":{}}', factory)).toEqual({ kind: "other", document: { devices: [], zones: [] } });
      expect(terminated()).toBe(true);
    }
    expect(await readProjectFileOffThread("{", fakeWorker("answer").factory)).toEqual({ kind: "not_json" });
    expect(await readProjectFileOffThread('{"format":"zunta-project-backup"}', null)).toEqual({ kind: "backup", ok: false, code: "version_missing" });
  });
});
