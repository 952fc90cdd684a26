// Starting: a database that is not there, or settings that are not usable, end the server at once
// with one clear line instead of a hang.
import { createServer } from "node:net";
import { describe, expect, it } from "vitest";
import { server, startServer } from "./harness";

async function closedPort(): Promise<number> {
  const probe = createServer();
  await new Promise<void>((resolve) => probe.listen(0, "127.0.0.1", resolve));
  const port = (probe.address() as { port: number }).port;
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

describe("start-up", () => {
  it("names the database address and the way to start it when nothing answers there", async () => {
    const port = await closedPort();
    const started = Date.now();
    await expect(startServer({ database: { ...(server.settings.database as object), port } })).rejects.toThrow(
      new RegExp(`cannot connect to the database at 127\\.0\\.0\\.1:${port}/.*\\n.*is the database running\\?`, "s"),
    );
    expect(Date.now() - started).toBeLessThan(15_000);
  });

  it.each([
    ["a short JWT secret", { jwtSecret: "short" }, /"jwtSecret" must be at least 32 characters/],
    ["no publishable key", { publishableKey: null }, /"publishableKey" is required/],
    ["a port out of range", { apiPort: 70000 }, /"apiPort" must be between 0 and 65535/],
  ])("refuses settings with %s", async (_name, change, message) => {
    await expect(startServer(change)).rejects.toThrow(message);
  });
});
