// The sync probe build (src/testing/SyncProbeWorkspace.tsx around the real workspace) served
// against the backend stand-in, and the test's calls into it.
import type { Page } from "playwright-core";
import { server } from "../backend/tests/integration/harness";
import type { SyncProbeApi } from "../src/testing/syncProbeApi";
import { modulesReplaced, serveForTestBackend, type StaticServer } from "./harness";

export function serveSyncProbe(): Promise<StaticServer> {
  return serveForTestBackend(server, [modulesReplaced({ "src/App/Workspace.tsx": "src/testing/SyncProbeWorkspace.tsx" })]);
}

/** Calls one of the probe's functions in the page and answers what it resolved to. */
export function callSyncProbe<K extends keyof SyncProbeApi>(page: Page, name: K, ...args: Parameters<SyncProbeApi[K]>): Promise<Awaited<ReturnType<SyncProbeApi[K]>>> {
  return page.evaluate(
    ([fn, given]) => (window as unknown as { __zuntaSyncProbe: Record<string, (...a: unknown[]) => unknown> }).__zuntaSyncProbe[fn]!(...given),
    [name, args] as [string, unknown[]],
  ) as Promise<Awaited<ReturnType<SyncProbeApi[K]>>>;
}

/** Reads until the value is accepted, every 100 ms, failing with the last value after the timeout. */
export async function until<T>(read: () => Promise<T>, accept: (value: T) => boolean, what: string, timeoutMs = 20_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await read();
    if (accept(value)) return value;
    if (Date.now() > deadline) throw new Error(`${what}: not within ${timeoutMs} ms; last ${JSON.stringify(value)}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}
