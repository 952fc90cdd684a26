// The benchmark's baseline: dxf-parser alone on the same file in a worker of its own, answering
// the number of entities it read.
import DxfParser from "dxf-parser";

const scope = globalThis as unknown as { postMessage(message: unknown): void; onmessage: ((event: MessageEvent<File>) => void) | null };

scope.onmessage = (event) => {
  void event.data.text().then((text) => {
    const dxf = new DxfParser().parseSync(text);
    scope.postMessage({ entities: dxf?.entities?.length ?? 0 });
  });
};
