// The project file reading worker: one file per message, answered with its reading.
import { readingTransfer, readProjectFile } from "./projectFile";

const scope = globalThis as unknown as {
  postMessage(message: unknown, transfer?: Transferable[]): void;
  addEventListener(type: "message", listener: (event: MessageEvent) => void): void;
};

scope.addEventListener("message", (event: MessageEvent) => {
  const text: unknown = (event.data as { text?: unknown } | null)?.text;
  if (typeof text !== "string") return;
  readProjectFile(text).then(
    (reading) => scope.postMessage({ type: "done", reading }, readingTransfer(reading)),
    (error: unknown) => scope.postMessage({ type: "error", message: error instanceof Error ? error.message : String(error) }),
  );
});
