// The library sync of a large scope (5,000 custom types, 20,000 overrides, 1,000 tombstones) in
// Chromium against the stand-in, each beside its baseline in the same run: the first sync into an
// empty device against one plain select of the scope's rows through supabase-js, and a sync after
// 100 rows changed by another client with 50 local edits to push, against that select plus the same
// 50 conditional updates. Three rounds of each, medians. Also printed: a sync with nothing to do
// and one local edit until stored. Ends with the RESULT lines (see ./run).
import { appendFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, it } from "vitest";
import { newUser, PASSWORD, server, type User } from "../../backend/tests/integration/harness";
import { median, openStandInBenchPage } from "../../e2e/benchPage";
import type { LibrarySyncBench } from "./page";

const ROUNDS = 3;
const GOALS = { first: 2.5, incremental: 2 };
const SIZE = { custom: 5_000, overrides: 20_000, tombstones: 1_000 };
const here = fileURLToPath(new URL(".", import.meta.url));

let bench: Awaited<ReturnType<typeof openStandInBenchPage>> | undefined;
let page: Page;
let user: User;
let scope = "";

type Step = keyof LibrarySyncBench;
const step = <K extends Step>(name: K, ...args: Parameters<LibrarySyncBench[K]>) =>
  page.evaluate(
    async ([fn, given]) => {
      const bench = await (window as unknown as { __bench: Promise<Record<string, (...a: unknown[]) => unknown>> }).__bench;
      return bench[fn]!(...given);
    },
    [name, args] as [string, unknown[]],
  ) as Promise<Awaited<ReturnType<LibrarySyncBench[K]>>>;


function customType(i: number) {
  const ports = Array.from({ length: 8 }, (_, p) => ({ id: `p${p}`, label: `Porta ${p + 1}`, type: p % 2 ? "lan" : "audio", side: p < 4 ? "left" : "right", offset: ((p % 4) + 1) / 5 }));
  return { id: `custom-${i}`, name: `Dispositivo ${i}`, category: "Audio", manufacturer: "Bench", model: `M-${i}`, width: 160, height: 80, color: "#336699", ports };
}

async function insertAll(rows: Record<string, unknown>[]) {
  for (let at = 0; at < rows.length; at += 1000) {
    const { error } = await user.client.from("device_library_entries").insert(rows.slice(at, at + 1000));
    if (error) throw new Error(error.message);
  }
}

const row = (kind: string, id: string, data: Record<string, unknown>) => ({ scope_key: scope, entry_kind: kind, entry_id: id, data, created_by: user.id });

async function seed() {
  await insertAll(Array.from({ length: SIZE.custom }, (_, i) => row("custom_device", `custom-${i}`, customType(i))));
  await insertAll(Array.from({ length: SIZE.overrides }, (_, i) => row("device_type_override", `type-${i}`, { color: `#${(i % 4096).toString(16).padStart(3, "0")}abc`, name: `Tipo ${i}` })));
  await insertAll(Array.from({ length: SIZE.tombstones }, (_, i) => row("rack_accessory_type_override", `gone-${i}`, { label: `Accessorio ${i}` })));
  const { error } = await user.client.from("device_library_entries").delete().eq("scope_key", scope).eq("entry_kind", "rack_accessory_type_override");
  if (error) throw new Error(error.message);
}

/** Another client changes `count` override rows. */
async function changeElsewhere(count: number, round: number) {
  for (let i = 0; i < count; i += 1) {
    const id = `type-${(i * 131 + round * 7) % SIZE.overrides}`;
    const { error } = await user.client.from("device_library_entries").update({ data: { color: "#000000", name: `Altrove ${round}.${i}` } }).eq("scope_key", scope).eq("entry_kind", "device_type_override").eq("entry_id", id);
    if (error) throw new Error(error.message);
  }
}

beforeAll(async () => {
  user = await newUser("bench-library-sync");
  scope = `acct:${user.id}`;
  await seed();
  bench = await openStandInBenchPage({ root: here, name: "library-sync", target: server });
  page = bench.page;
  page.on("console", (message) => {
    if (message.type() === "error") console.error("[bench:library-sync] console:", message.text());
  });
  await page.evaluate(
    ([email, password, given]) => {
      const w = window as unknown as { __bench: Promise<LibrarySyncBench>; __librarySyncBench: (e: string, p: string, s: string) => Promise<LibrarySyncBench> };
      w.__bench = w.__librarySyncBench(email!, password!, given!);
      return w.__bench.then(() => undefined);
    },
    [user.email, PASSWORD, scope],
  );
}, 600_000);

afterAll(async () => {
  await bench?.close();
});

it("syncs a large library scope", async () => {
  // Warm-up of the connection and the server's plans.
  await step("plainSelect");
  const first: number[] = [];
  const select: number[] = [];
  let entries = 0;
  let rows = 0;
  for (let round = 0; round < ROUNDS; round += 1) {
    const synced = await step("firstSync");
    first.push(synced.ms);
    entries = synced.entries;
    const plain = await step("plainSelect");
    select.push(plain.ms);
    rows = plain.rows;
  }
  if (entries !== SIZE.custom + SIZE.overrides || rows !== entries) throw new Error(`expected ${SIZE.custom + SIZE.overrides} entries, got ${entries} and ${rows} rows`);

  const incremental: number[] = [];
  const plainWithUpdates: number[] = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    await changeElsewhere(100, round);
    const edited = await step("editLocally", 50, round);
    incremental.push((await step("sync")).ms);
    // The same 50 writes, plainly, on other rows of the same kind.
    const others = edited.map((id) => `custom-${(Number(id.slice(7)) + 2_500) % SIZE.custom}`);
    plainWithUpdates.push((await step("plainSelectAndUpdates", others, round)).ms);
    // The store takes in the plain writes before the next round.
    await step("sync");
  }
  await step("sync");
  const idle = (await step("sync")).ms;
  const oneEdit = (await step("oneEditStored", 1)).ms;

  const ratios = { first: median(first) / median(select), incremental: median(incremental) / median(plainWithUpdates) };
  console.log(
    [
      `[bench:library-sync] ${SIZE.custom} custom types, ${SIZE.overrides} overrides, ${SIZE.tombstones} tombstones; ${ROUNDS} rounds each, medians`,
      `  first sync into an empty device:                  ${median(first).toFixed(0)} ms`,
      `  one plain select of the scope's rows:             ${median(select).toFixed(0)} ms`,
      `  sync after 100 remote changes, 50 local edits:    ${median(incremental).toFixed(0)} ms`,
      `  plain select plus the same 50 conditional updates: ${median(plainWithUpdates).toFixed(0)} ms`,
      `  sync with nothing to do:                          ${idle.toFixed(0)} ms`,
      `  one local edit until stored:                      ${oneEdit.toFixed(0)} ms`,
    ].join("\n"),
  );
  const lines = [
    `RESULT library-first-sync-vs-plain-select ${ratios.first.toFixed(2)}x <=${GOALS.first}x ${ratios.first <= GOALS.first ? "met" : "short"}\n`,
    `RESULT library-incremental-sync-vs-select-and-updates ${ratios.incremental.toFixed(2)}x <=${GOALS.incremental}x ${ratios.incremental <= GOALS.incremental ? "met" : "short"}\n`,
  ];
  for (const line of lines) {
    if (process.env.ZUNTA_BENCH_RESULTS) appendFileSync(process.env.ZUNTA_BENCH_RESULTS, line);
    else console.log(line);
  }
});
