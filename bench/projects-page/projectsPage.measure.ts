// The projects page in Chromium against the stand-in (./page.tsx): 2,000 local projects (half
// linked) and 2,000 cloud projects (personal, an owned organisation with clients, another's
// organisation with editor, viewer and technician shares). The mount until both lists are painted
// against the same two list calls and a plain React list of the rows' texts and buttons; a refresh
// after one rename against the same local list call and the plain list re-rendered. Alternating
// rounds, medians. Ends with the RESULT lines (see ./run).
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { newUser, PASSWORD, server, type User } from "../../backend/tests/integration/harness";
import { benchResults, median, openStandInBenchPage } from "../../e2e/benchPage";
import type { ProjectsPageBench } from "./page";

const ROUNDS = Number(process.env.ZUNTA_BENCH_ROUNDS ?? 5);
const SIZE = { local: 2_000, cloud: 2_000 };
const here = fileURLToPath(new URL(".", import.meta.url));
const results = benchResults();

let bench: Awaited<ReturnType<typeof openStandInBenchPage>> | undefined;
let page: Page;

const call = <K extends keyof ProjectsPageBench>(name: K, ...args: Parameters<ProjectsPageBench[K]>) =>
  page.evaluate(
    async ([fn, given]) => {
      const bench = (window as unknown as { __bench: Record<string, (...a: unknown[]) => unknown> }).__bench;
      return bench[fn]!(...given);
    },
    [name, args] as [string, unknown[]],
  ) as Promise<Awaited<ReturnType<ProjectsPageBench[K]>>>;

async function insertProjects(owner: User, rows: Record<string, unknown>[]): Promise<string[]> {
  const ids: string[] = [];
  for (let at = 0; at < rows.length; at += 250) {
    const { data, error } = await owner.client.from("projects").insert(rows.slice(at, at + 250)).select("id");
    if (error) throw new Error(error.message);
    ids.push(...(data as { id: string }[]).map((row) => row.id));
  }
  return ids;
}

/** The user's cloud projects: 1,000 personal, 500 in an owned organisation with clients, 500 shared from another's. */
async function seedCloud(user: User, other: User): Promise<string[]> {
  const own = await user.client.rpc("create_organization", { p_name: "Bench O" });
  if (own.error) throw new Error(own.error.message);
  const ownId = (own.data as { id: string }[])[0]!.id;
  const clients = await user.client
    .from("clients")
    .insert(Array.from({ length: 10 }, (_, i) => ({ organization_id: ownId, display_name: `Cliente ${i}` })))
    .select("id");
  if (clients.error) throw new Error(clients.error.message);
  const clientIds = (clients.data as { id: string }[]).map((row) => row.id);
  const theirs = await other.client.rpc("create_organization", { p_name: "Bench Q" });
  if (theirs.error) throw new Error(theirs.error.message);
  const theirId = (theirs.data as { id: string }[])[0]!.id;
  const joined = await other.client.rpc("add_existing_org_member_by_email", { p_org_id: theirId, p_email: user.email, p_role: "member" });
  if (joined.error) throw new Error(joined.error.message);

  const project = (owner: User, i: number, extra: Record<string, unknown> = {}) => ({
    id: crypto.randomUUID(),
    owner_id: owner.id,
    name: `Cloud ${i}`,
    project_bundle: { devices: [] },
    schema_version: 2,
    ...extra,
  });
  const personal = await insertProjects(user, Array.from({ length: 1_000 }, (_, i) => project(user, i)));
  const inOrg = await insertProjects(user, Array.from({ length: 500 }, (_, i) => project(user, 1_000 + i, { organization_id: ownId, client_id: clientIds[i % 10] })));
  const shared = await insertProjects(other, Array.from({ length: 500 }, (_, i) => project(other, 1_500 + i, { organization_id: theirId })));
  const roles = ["editor", "viewer", "technician"];
  for (let at = 0; at < shared.length; at += 250) {
    const rows = shared.slice(at, at + 250).map((id, i) => ({ project_id: id, user_id: user.id, role: roles[(at + i) % 3] }));
    const { error } = await other.client.from("project_members").insert(rows);
    if (error) throw new Error(error.message);
  }
  return [...personal, ...inOrg, ...shared];
}

beforeAll(async () => {
  const [user, other] = await Promise.all([newUser("bench-projects"), newUser("bench-projects-b")]);
  const cloudIds = await seedCloud(user, other);
  bench = await openStandInBenchPage({ root: here, name: "projects-page", target: server, viewport: { width: 1400, height: 900 }, production: true });
  page = bench.page;
  // Half the local projects are linked, each to one of the first 1,000 cloud projects.
  await page.evaluate(([email, password, ids, count]) => window.__projectsPageBench!(email, password, ids, count), [user.email, PASSWORD, cloudIds.slice(0, SIZE.local / 2), SIZE.local] as const);
}, 900_000);

afterAll(async () => {
  await bench?.close();
  results.write();
});

it("mounts and refreshes the projects page against plain lists", async () => {
  const size = await call("size");
  expect(size).toEqual({ local: SIZE.local, cloud: SIZE.cloud - SIZE.local / 2 });
  const mount = { measured: [] as number[], baseline: [] as number[] };
  const refresh = { measured: [] as number[], baseline: [] as number[] };
  for (let round = 0; round <= ROUNDS; round += 1) {
    // The first round warms up and is left out.
    const keep = (list: number[], value: number) => round > 0 && list.push(value);
    keep(mount.measured, await call("mount"));
    keep(refresh.measured, await call("renameRefresh", round));
    keep(mount.baseline, await call("baselineMount"));
    keep(refresh.baseline, await call("baselineRefresh", round));
  }
  const aligned = await call("alignHundred");
  console.log(`[bench:projects-page] ${size.local} local rows, ${size.cloud} cloud rows; ${ROUNDS} rounds, medians`);
  console.log(`[bench:projects-page] role alignment of 100 changed roles (writes and one reload): ${aligned.toFixed(0)} ms`);
  console.log(`[bench:projects-page] mount ${median(mount.measured).toFixed(0)} ms, refresh ${median(refresh.measured).toFixed(0)} ms`);
  results.ratio("projects-page-mount", mount.measured, mount.baseline, 1.3);
  results.ratio("projects-page-rename-refresh", refresh.measured, refresh.baseline, 1.5);
});
