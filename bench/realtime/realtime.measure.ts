// A cloud save until the 200th subscriber has its database-change event, through the stand-in's
// realtime, against the same save (of a project nobody follows) followed by one broadcast of the
// same record to the same 200 clients: what the per-subscriber policy checks and the fan-out cost
// beside a fan-out that checks nothing. 200 supabase-js clients over ws, each its own account of
// one organisation; 30 rounds of each, interleaved; medians. The goal is printed as a RESULT line
// at the end (see ./run).
import { createClient, type RealtimeChannel } from "@supabase/supabase-js";
import { appendFileSync } from "node:fs";
import WebSocket from "ws";
import { afterAll, beforeAll, expect, it } from "vitest";
import { createProject, newUser, server, type User } from "../../backend/tests/integration/harness";

const CLIENTS = 200;
const ROUNDS = 30;
const GOAL_RATIO = 3;

interface Waiting {
  key: string;
  left: number;
  done: () => void;
}

let waiting: Waiting | null = null;
function arrived(key: string): void {
  if (waiting?.key !== key) return;
  waiting.left -= 1;
  if (waiting.left === 0) waiting.done();
}
function expectAll(key: string): Promise<void> {
  return new Promise((done) => (waiting = { key, left: CLIENTS, done }));
}

const realtimeClient = () =>
  createClient(server.apiUrl, server.settings.publishableKey, {
    auth: { autoRefreshToken: false, persistSession: false, detectSessionInUrl: false },
    realtime: { transport: WebSocket as unknown as typeof globalThis.WebSocket },
  });

function subscribed(channel: RealtimeChannel): Promise<void> {
  return new Promise((resolve, reject) =>
    channel.subscribe((status, error) => {
      const said = String(status);
      if (said === "SUBSCRIBED") resolve();
      else if (said !== "CLOSED") reject(new Error(`${said}: ${error?.message ?? ""}`));
    }),
  );
}

let owner: User;
let followed = "";
let unfollowed = "";
const clients: ReturnType<typeof realtimeClient>[] = [];
let sender: RealtimeChannel;
let record: Record<string, unknown> = {};
const revisions = { followed: 1, unfollowed: 1 };

async function save(projectId: string, expected: number): Promise<void> {
  const answer: { data: unknown; error: unknown } = await owner.client.rpc("save_project_revision", {
    p_project_id: projectId,
    p_expected_revision: expected,
    p_project_bundle: { devices: [{ id: "dev-1", label: `rev ${expected + 1}` }] },
    p_client_id: "bench-saver",
    p_client_type: "web",
    p_change_source: "autosync",
    p_change_summary: { categories: ["devices"] },
    p_patch_schema_version: 1,
    p_patch_operations: [{ op: "upsert", entityType: "device", entityId: "dev-1", value: { id: "dev-1", label: `rev ${expected + 1}` } }],
  });
  expect(answer.error).toBeNull();
  expect((answer.data as { status: string }[])[0]!.status).toBe("ok");
}

beforeAll(async () => {
  const users: User[] = [];
  for (let i = 0; i < CLIENTS; i += 20) users.push(...(await Promise.all(Array.from({ length: 20 }, (_, n) => newUser(`bench-rt-${i + n}`)))));
  owner = users[0]!;
  const org = await owner.client.rpc("create_organization", { p_name: "Studio bench" });
  expect(org.error).toBeNull();
  const organizationId = (org.data as { id: string }[])[0]!.id;
  const members = users.slice(1).map((u) => ({ organization_id: organizationId, user_id: u.id, role: "member" }));
  expect((await owner.client.from("organization_members").insert(members)).error).toBeNull();
  followed = (await createProject(owner, { organization_id: organizationId })).id;
  unfollowed = (await createProject(owner, { organization_id: organizationId })).id;

  for (const user of users) {
    const c = realtimeClient();
    await c.realtime.setAuth(user.accessToken);
    const events = c
      .channel(`project-events:${followed}`)
      .on("postgres_changes", { event: "INSERT", schema: "public", table: "project_change_events", filter: `project_id=eq.${followed}` }, (payload) => {
        record = payload.new;
        arrived(`event-${String(payload.new.project_revision)}`);
      });
    const broadcasts = c.channel(`project-presence:${followed}`).on("broadcast", { event: "record" }, (message) => {
      arrived(`broadcast-${String((message.payload as { marker: number }).marker)}`);
    });
    await Promise.all([subscribed(events), subscribed(broadcasts)]);
    clients.push(c);
  }
  const saverClient = realtimeClient();
  await saverClient.realtime.setAuth(owner.accessToken);
  sender = saverClient.channel(`project-presence:${followed}`, { config: { broadcast: { self: false } } });
  await subscribed(sender);
  clients.push(saverClient);
}, 600_000);

afterAll(async () => {
  await Promise.all(clients.map((c) => c.removeAllChannels()));
});

async function throughRealtime(): Promise<number> {
  const expected = revisions.followed;
  const all = expectAll(`event-${expected + 1}`);
  const start = performance.now();
  await save(followed, expected);
  await all;
  revisions.followed += 1;
  return performance.now() - start;
}

async function throughBroadcast(marker: number): Promise<number> {
  const all = expectAll(`broadcast-${marker}`);
  const start = performance.now();
  await save(unfollowed, revisions.unfollowed);
  await sender.send({ type: "broadcast", event: "record", payload: { ...record, marker } });
  await all;
  revisions.unfollowed += 1;
  return performance.now() - start;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

it(`publishes a save to ${CLIENTS} subscribers`, async () => {
  // Warm-up: the statements get prepared, the record to broadcast is one real event's.
  await throughRealtime();
  await throughBroadcast(0);
  const realtime: number[] = [];
  const broadcast: number[] = [];
  for (let round = 1; round <= ROUNDS; round += 1) {
    realtime.push(await throughRealtime());
    broadcast.push(await throughBroadcast(round));
  }
  const ratio = median(realtime) / median(broadcast);
  console.log(
    [
      `[bench:realtime] ${CLIENTS} clients, ${ROUNDS} rounds each, interleaved`,
      `  save until the ${CLIENTS}th event:           median ${median(realtime).toFixed(1)} ms`,
      `  save, then one broadcast of the record: median ${median(broadcast).toFixed(1)} ms`,
    ].join("\n"),
  );
  const line = `RESULT save-event-to-${CLIENTS}-subscribers-vs-save-and-broadcast ${ratio.toFixed(2)}x <=${GOAL_RATIO}x ${ratio <= GOAL_RATIO ? "met" : "short"}\n`;
  if (process.env.ZUNTA_BENCH_RESULTS) appendFileSync(process.env.ZUNTA_BENCH_RESULTS, line);
  else console.log(line);
});
