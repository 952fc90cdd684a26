// A stand-in for the desktop shell in unit tests: the desktop flag, and fetch answering the
// bridge's command calls the way the shell does.
import { vi } from "vitest";

export const IPC = "ipc://localhost/";

export interface ShellCall {
  cmd: string;
  /** The parsed JSON arguments, or the raw body. */
  args: unknown;
  headers: Headers;
}

/** What a command answers (or a promise of it): a value (JSON), bytes, or a Response as it stands (see `refuse`). */
export type ShellAnswer = unknown;

export function refuse(text: string): Response {
  return new Response(JSON.stringify(text), { status: 400, headers: { "Content-Type": "application/json" } });
}

export function fakeShell(answer: (cmd: string, args: unknown) => ShellAnswer): ShellCall[] {
  const calls: ShellCall[] = [];
  vi.stubGlobal("window", { __ZUNTA_DESKTOP__: { ipc: IPC } });
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string, init: RequestInit) => {
      const cmd = decodeURIComponent(url.slice(IPC.length));
      const headers = new Headers(init.headers);
      const args = headers.get("Content-Type") === "application/json" && typeof init.body === "string" ? JSON.parse(init.body) : init.body;
      calls.push({ cmd, args, headers });
      const result = await answer(cmd, args);
      if (result instanceof Response) return result;
      if (result instanceof ArrayBuffer) {
        return new Response(result, { headers: { "Content-Type": "application/octet-stream" } });
      }
      return new Response(JSON.stringify(result ?? null), { headers: { "Content-Type": "application/json" } });
    }),
  );
  return calls;
}
