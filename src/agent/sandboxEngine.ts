// Loads the QuickJS engine (release build, synchronous flavour, no std or os modules) into a
// WebAssembly memory of the sandbox's own, with its output discarded and its error lines kept.
// The variant is imported by itself: the package's index would bring the debug and asynchronous
// builds' WebAssembly files into the build as well.
import RELEASE_SYNC from "@jitl/quickjs-wasmfile-release-sync";
import { newQuickJSWASMModuleFromVariant, newVariant, type CustomizeVariantOptions } from "quickjs-emscripten-core";
import type { EngineLoader } from "./sandboxRunner";

const PAGE_BYTES = 65_536;
const pages = (bytes: number) => Math.ceil(bytes / PAGE_BYTES);

type ModuleOptions = NonNullable<CustomizeVariantOptions["emscriptenModule"]>;

export const loadQuickJsEngine: EngineLoader = async (limits, onStderr) => {
  // Without a maximum the engine chooses its own memory.
  const memory =
    limits.wasmMaxBytes > 0 ? new WebAssembly.Memory({ initial: pages(limits.wasmInitialBytes), maximum: pages(limits.wasmMaxBytes) }) : null;
  const output = { print: () => undefined, printErr: (line: unknown) => onStderr(String(line)) };
  const variant = newVariant(RELEASE_SYNC, {
    ...(memory === null ? {} : { wasmMemory: memory }),
    emscriptenModule: output as ModuleOptions,
  });
  const module = await newQuickJSWASMModuleFromVariant(variant);
  return { module, memory: () => memory ?? module.getWasmMemory() };
};
