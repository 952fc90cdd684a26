import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Channel, invoke } from "./bridge";

const IPC = "ipc://localhost/";

type Answer = Response | (() => Response | Promise<Response>);
let fetchMock: ReturnType<typeof vi.fn<(url: string, init: RequestInit) => Promise<Response>>>;

function answerWith(answer: Answer) {
  fetchMock.mockImplementation(async () => (typeof answer === "function" ? answer() : answer));
}

function json(value: unknown, status = 200) {
  return new Response(JSON.stringify(value), { status, headers: { "Content-Type": "application/json" } });
}

function sent(): { url: string; init: RequestInit; headers: Headers } {
  expect(fetchMock).toHaveBeenCalledTimes(1);
  const [url, init] = fetchMock.mock.calls[0]!;
  return { url, init, headers: new Headers(init.headers) };
}

function deliver(id: number, seq: number, message: string): boolean {
  return globalThis.__zuntaIpcDeliver(id, seq, message);
}

beforeEach(() => {
  fetchMock = vi.fn();
  vi.stubGlobal("fetch", fetchMock);
  vi.stubGlobal("window", { __ZUNTA_DESKTOP__: Object.freeze({ ipc: IPC }) });
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("invoke", () => {
  it("posts JSON arguments to the percent-encoded command and resolves with the JSON answer", async () => {
    answerWith(json({ version: "1.2.4", list: [1, null] }));
    const answer = await invoke("plugin:app|version", { a: "x/y?z", n: 2 });
    expect(answer).toEqual({ version: "1.2.4", list: [1, null] });
    const { url, init, headers } = sent();
    expect(url).toBe(`${IPC}plugin%3Aapp%7Cversion`);
    expect(init.method).toBe("POST");
    expect(headers.get("content-type")).toBe("application/json");
    expect(init.body).toBe('{"a":"x/y?z","n":2}');
  });

  it("sends {} when there are no arguments and accepts a charset on the answer", async () => {
    answerWith(new Response("null", { headers: { "Content-Type": "Application/JSON; charset=utf-8" } }));
    await expect(invoke("ping")).resolves.toBeNull();
    expect(sent().init.body).toBe("{}");
  });

  it("sends bytes raw with the caller's headers and resolves a byte answer as an ArrayBuffer", async () => {
    answerWith(new Response(new Uint8Array([9, 8, 7]), { headers: { "Content-Type": "application/octet-stream" } }));
    const whole = new Uint8Array([0, 1, 2, 3, 4, 5]);
    const answer = await invoke<ArrayBuffer>("plugin:fs|write", whole.subarray(2, 5), {
      headers: { "x-zunta-job": "42", "content-type": "text/plain" },
    });
    expect(answer).toBeInstanceOf(ArrayBuffer);
    expect([...new Uint8Array(answer)]).toEqual([9, 8, 7]);
    const { init, headers } = sent();
    expect(headers.get("x-zunta-job")).toBe("42");
    // Ours wins over a caller's Content-Type in any case, and only one value travels.
    expect(headers.get("content-type")).toBe("application/octet-stream");
    expect([...new Uint8Array(await new Response(init.body).arrayBuffer())]).toEqual([2, 3, 4]);
  });

  it("sends an ArrayBuffer raw", async () => {
    answerWith(json(true));
    await invoke("raw", new Uint8Array([5, 6]).buffer);
    const { init, headers } = sent();
    expect(headers.get("content-type")).toBe("application/octet-stream");
    expect([...new Uint8Array(await new Response(init.body).arrayBuffer())]).toEqual([5, 6]);
  });

  it("rejects with the command's error text on 400", async () => {
    answerWith(json("Command foo not allowed by ACL", 400));
    await expect(invoke("foo")).rejects.toBe("Command foo not allowed by ACL");
  });

  it.each([
    ["a server error", () => json("boom", 500), /HTTP status 500/],
    ["a 404 without body", () => new Response(null, { status: 404 }), /HTTP status 404/],
    ["a network failure", () => Promise.reject(new TypeError("Load failed")), /could not be sent: Load failed/],
    ["an unknown content type", () => new Response("<p>", { headers: { "Content-Type": "text/html" } }), /text\/html/],
    ["a broken JSON answer", () => new Response("{", { headers: { "Content-Type": "application/json" } }), /failed/],
    ["a 400 whose body is not JSON", () => new Response("plain words", { status: 400 }), /^plain words$/],
  ])("rejects with a describing string on %s", async (_name, answer, pattern) => {
    answerWith(answer);
    const error = await invoke("cmd").then(
      () => expect.fail("resolved"),
      (e: unknown) => e,
    );
    expect(typeof error).toBe("string");
    expect(error).toMatch(pattern);
  });

  it("rejects with a string and sends nothing outside the desktop build", async () => {
    vi.stubGlobal("window", {});
    await expect(invoke("cmd")).rejects.toBeTypeOf("string");
    expect(fetchMock).not.toHaveBeenCalled();
  });
});

describe("Channel", () => {
  it("travels inside JSON arguments as its marker string", async () => {
    answerWith(json(null));
    const channel = new Channel();
    await invoke("watch", { onEvent: channel, nested: [{ again: channel }] });
    const marker = `__CHANNEL__:${channel.id}`;
    expect(JSON.parse(sent().init.body as string)).toEqual({ onEvent: marker, nested: [{ again: marker }] });
    expect(Number.isInteger(channel.id)).toBe(true);
    expect(channel.id).toBeGreaterThan(0);
    expect(channel.id).toBeLessThan(2 ** 32);
    channel.close();
  });

  it("draws a new id when the random word is zero or already taken", () => {
    const words = [0, 7, 7, 0, 8];
    vi.spyOn(crypto, "getRandomValues").mockImplementation(<T extends ArrayBufferView | null>(array: T): T => {
      (array as unknown as Uint32Array)[0] = words.shift()!;
      return array;
    });
    const first = new Channel();
    const second = new Channel();
    expect([first.id, second.id]).toEqual([7, 8]);
    first.close();
    second.close();
  });

  it("delivers in seq order, holding back early messages and dropping repeats", () => {
    const seen: unknown[] = [];
    const channel = new Channel((m) => seen.push(m));
    expect(deliver(channel.id, 2, '"c"')).toBe(true);
    expect(deliver(channel.id, 2, '"c again"')).toBe(true);
    expect(deliver(channel.id, 1, '"b"')).toBe(true);
    expect(seen).toEqual([]);
    deliver(channel.id, 0, '"a"');
    deliver(channel.id, 1, '"b again"');
    deliver(channel.id, 4, '"e"');
    deliver(channel.id, 3, '"d"');
    expect(seen).toEqual(["a", "b", "c", "d", "e"]);
    channel.close();
  });

  it("keeps messages until a handler is set", () => {
    const channel = new Channel<number>();
    deliver(channel.id, 1, "2");
    deliver(channel.id, 0, "1");
    const seen: number[] = [];
    channel.onmessage = (m) => seen.push(m);
    expect(seen).toEqual([1, 2]);
    deliver(channel.id, 2, "3");
    expect(seen).toEqual([1, 2, 3]);
    channel.close();
  });

  it("goes on past a throwing handler and a message that is not JSON", () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const seen: unknown[] = [];
    const channel = new Channel((m) => {
      if (m === "bad") throw new Error("handler fault");
      seen.push(m);
    });
    deliver(channel.id, 0, '"bad"');
    deliver(channel.id, 1, "{not json");
    deliver(channel.id, 2, '"fine"');
    expect(seen).toEqual(["fine"]);
    expect(errors).toHaveBeenCalledTimes(2);
    channel.close();
  });

  it("reports unknown and closed channels as unknown", () => {
    const channel = new Channel(() => {});
    expect(deliver(channel.id, 0, "1")).toBe(true);
    channel.close();
    expect(deliver(channel.id, 1, "1")).toBe(false);
    expect(deliver(channel.id === 1 ? 2 : 1, 0, "1")).toBe(false);
    expect(deliver(String(channel.id) as unknown as number, 0, "1")).toBe(false);
  });

  it.each([
    ["markup", "</script><script>alert(1)</script>"],
    ["quotes that end a source string", `"); alert('x'); //`],
    ["line and paragraph separators", "a\u2028b\u2029c"],
    ["a NUL and a lone surrogate", "nul\u0000 \ud800 end"],
    ["a channel marker", "__CHANNEL__:1"],
  ])("delivers %s intact", (_name, value) => {
    const seen: unknown[] = [];
    const channel = new Channel((m) => seen.push(m));
    deliver(channel.id, 0, JSON.stringify(value));
    expect(seen).toEqual([value]);
    channel.close();
  });

  it("keeps a __proto__ key as data", () => {
    const seen: Record<string, unknown>[] = [];
    const channel = new Channel<Record<string, unknown>>((m) => seen.push(m));
    deliver(channel.id, 0, '{"__proto__":{"polluted":true},"k":1}');
    expect(Object.keys(seen[0]!)).toEqual(["__proto__", "k"]);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    channel.close();
  });
});
