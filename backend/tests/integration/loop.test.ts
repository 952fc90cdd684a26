// A refused write never holds up the event loop: its transaction is rolled back on the loop while
// the loop goes on serving other requests. The server under test has one loop and reaches the
// database through a relay that holds the rollback back until the test lets it go.
import { randomUUID } from "node:crypto";
import { connect, createServer, type Server as NetServer, type Socket } from "node:net";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { newUser, rest, server, startServer, type OwnServer, type User } from "./harness";

interface Relay {
  port: number;
  // Resolves once a chunk holding `marker` went to the relay and was kept back.
  holdNext(marker: string): Promise<void>;
  holding(): boolean;
  release(): void;
  close(): Promise<void>;
}

// A TCP relay to PostgreSQL that can keep back one connection's traffic from a given chunk on.
async function startRelay(port: number): Promise<Relay> {
  let armed: { marker: Buffer; seen: () => void } | null = null;
  let releaseHeld: (() => void) | null = null;
  const sockets = new Set<Socket>();
  const relay: NetServer = createServer((client) => {
    const upstream = connect(port, "127.0.0.1");
    sockets.add(client).add(upstream);
    let kept: Buffer[] | null = null;
    client.on("data", (chunk: Buffer) => {
      if (!kept && armed && chunk.includes(armed.marker)) {
        const { seen } = armed;
        armed = null;
        kept = [];
        releaseHeld = () => {
          for (const c of kept ?? []) upstream.write(c);
          kept = null;
          releaseHeld = null;
        };
        seen();
      }
      if (kept) kept.push(chunk);
      else upstream.write(chunk);
    });
    upstream.on("data", (chunk: Buffer) => client.write(chunk));
    for (const [a, b] of [[client, upstream], [upstream, client]] as const) {
      a.on("error", () => b.destroy());
      a.on("close", () => {
        sockets.delete(a);
        b.destroy();
      });
    }
  });
  await new Promise<void>((resolve) => relay.listen(0, "127.0.0.1", resolve));
  return {
    port: (relay.address() as { port: number }).port,
    holdNext: (marker) => new Promise((seen) => (armed = { marker: Buffer.from(marker), seen })),
    holding: () => releaseHeld !== null,
    release: () => releaseHeld?.(),
    close: async () => {
      for (const s of sockets) s.destroy();
      await new Promise((resolve) => relay.close(resolve));
    },
  };
}

let relay: Relay;
let own: OwnServer;
let owner: User;

beforeAll(async () => {
  const database = server.settings.database as { port: number };
  relay = await startRelay(database.port);
  own = await startServer({ threads: 1, database: { ...database, port: relay.port } });
  owner = await newUser("loop-owner", own);
});

afterAll(async () => {
  relay?.release();
  await own?.stop();
  await relay?.close();
});

describe("a refused write", () => {
  it("is rolled back without stalling the loop: a read sent meanwhile is answered first", async () => {
    const held = relay.holdNext("rollback");
    // Row-level security refuses a project owned by someone else.
    const id = randomUUID();
    const write = rest(
      "/projects",
      { method: "POST", token: owner.accessToken, body: JSON.stringify({ id, owner_id: randomUUID(), name: "x" }) },
      own,
    );
    await held;

    const stalled = Symbol("stalled");
    const read = await Promise.race([
      rest(`/projects?select=id&owner_id=eq.${owner.id}`, { token: owner.accessToken }, own),
      new Promise<typeof stalled>((resolve) => setTimeout(() => resolve(stalled), 5_000)),
    ]);
    const stillHeld = relay.holding();
    relay.release();
    expect(read).not.toBe(stalled);
    expect(stillHeld).toBe(true);
    expect(read === stalled ? undefined : read.status).toBe(200);

    const refused = await write;
    expect(refused.status).toBe(403);
    expect(refused.json.code).toBe("42501");
    // The connection came back clean: the next requests are answered and nothing was written.
    const after = await rest(`/projects?select=id&id=eq.${id}`, { token: owner.accessToken }, own);
    expect(after.status).toBe(200);
    expect(after.json).toEqual([]);
  });
});
