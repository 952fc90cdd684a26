// A digest of everything a layout draws (every point, hop, path text, label, branch, span and
// marker, the connection by its id), so that two runs can be shown to give the same drawing.
import { createHash } from "node:crypto";
import type { CableRoute } from "../../src/router/types";

export function layoutFingerprint(routes: readonly CableRoute[]): string {
  const hash = createHash("sha256");
  for (const { connection, ...shape } of routes) hash.update(JSON.stringify({ connectionId: connection.id, ...shape }) + "\n");
  return hash.digest("hex");
}
