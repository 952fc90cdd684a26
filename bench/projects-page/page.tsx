// The page of the projects page benchmark, built and run in Chromium by projectsPage.measure.ts:
// signs in at the stand-in, fills this browser's project store, and offers the measured steps (the
// projects page over the two list calls) beside their baselines (the same calls and a plain React
// list of the rows' texts and buttons). Every step answers the milliseconds until painted.
import { flushSync } from "react-dom";
import { createRoot, type Root } from "react-dom/client";
import { listCloudProjects } from "../../src/cloud/cloudProjects";
import { backendClient } from "../../src/cloud/backendClient";
import { ConfirmProvider } from "../../src/components/ConfirmProvider";
import { alignRoles, roleChanges, type CloudRow } from "../../src/components/Dashboard/dashboardRules";
import { ProjectsView } from "../../src/components/Dashboard/ProjectsView";
import { setLocalDataOwner } from "../../src/storage/localDataOwner";
import { createProject, listProjects, renameProject, setCloudMapping, setCloudSyncState, type ProjectMeta } from "../../src/storage/projectStore";
import { painted } from "../../src/testing/benchPaint";

export interface ProjectsPageBench {
  /** Local rows, cloud rows shown. */
  size(): Promise<{ local: number; cloud: number }>;
  mount(): Promise<number>;
  baselineMount(): Promise<number>;
  /** One rename, then the local list read again and shown. */
  renameRefresh(round: number): Promise<number>;
  baselineRefresh(round: number): Promise<number>;
  /** 100 linked copies given another role, then aligned (one reload). */
  alignHundred(): Promise<number>;
}

declare global {
  interface Window {
    __projectsPageBench?: (email: string, password: string, cloudIds: string[], localCount: number) => Promise<void>;
    __bench?: ProjectsPageBench;
  }
}

const host = document.getElementById("root")!;
let root: Root | null = null;

function fresh(): Root {
  root?.unmount();
  host.replaceChildren();
  root = createRoot(host);
  return root;
}

const format = new Intl.DateTimeFormat("it", { day: "numeric", month: "short", year: "numeric", hour: "2-digit", minute: "2-digit" });
const modified = (time: number) => format.format(time);

/** The baseline: the rows' texts and buttons, nothing else. */
function PlainList({ local, cloud }: { local: readonly ProjectMeta[]; cloud: readonly CloudRow[] }) {
  return (
    <div>
      <ul data-list="local">
        {local.map((meta) => (
          <li key={meta.id}>
            <button type="button">☆</button>
            <button type="button">{meta.name}</button>
            <span>{modified(meta.updatedAt)}</span>
            {["☁ Salva nel cloud", "Modello…", "Backup", "Duplica", "Rinomina", "Elimina"].map((label) => (
              <button key={label} type="button">
                {label}
              </button>
            ))}
          </li>
        ))}
      </ul>
      <ul data-list="cloud">
        {cloud.map((row) => (
          <li key={row.id}>
            <strong>{row.name}</strong>
            <span>{`${format.format(Date.parse(row.updatedAt) || 0)} · ${row.organizationName ?? ""} · ${row.clientName ?? ""}`}</span>
            {["Apri", "Scarica localmente", "Elimina cloud"].map((label) => (
              <button key={label} type="button">
                {label}
              </button>
            ))}
          </li>
        ))}
      </ul>
    </div>
  );
}

async function start(email: string, password: string, cloudIds: string[], localCount: number): Promise<void> {
  const { data, error } = await backendClient().auth.signInWithPassword({ email, password });
  if (error) throw error;
  const userId = data.user.id;
  setLocalDataOwner(userId);
  const cloudRows = await listCloudProjects();
  const byId = new Map(cloudRows.map((row) => [row.id, row]));
  for (let i = 0; i < localCount; i += 1) {
    const id = await createProject(`Locale ${i}`);
    const row = i % 2 === 0 ? byId.get(cloudIds[i / 2] ?? "") : undefined;
    if (row) {
      await setCloudMapping(id, {
        cloudProjectId: row.id,
        cloudRevision: row.cloudRevision,
        cloudOwnerId: row.ownerId,
        cloudOrganizationId: row.organizationId,
        cloudClientId: row.clientId,
        cloudSavedAt: Date.now(),
        cloudLinkedUserId: userId,
        cloudAccessRole: row.accessRole,
      });
    }
  }

  let local: ProjectMeta[] = [];
  let cloud: CloudRow[] = [];
  const noop = async () => undefined;
  const view = () => (
    <ConfirmProvider>
      <ProjectsView
        userId={userId}
        projects={local}
        loading={false}
        cloudProjects={cloud}
        cloudById={new Map(cloud.map((row) => [row.id, row]))}
        cloudError={null}
        organizations={[]}
        busyId={null}
        setBusyId={() => undefined}
        rowErrors={{}}
        setRowError={() => undefined}
        refresh={noop}
        refreshCloud={noop}
        onOpenLocal={() => undefined}
        onDownloadCloud={() => undefined}
        onCreate={async () => null}
        onImportFile={async () => null}
        onBackup={() => undefined}
        listClients={async () => []}
        features={{}}
      />
    </ConfirmProvider>
  );
  const rowsShown = () => host.querySelectorAll('[data-role="local-projects"] > li').length === local.length && host.querySelector('[data-role="cloud-projects"]') !== null;
  const plainShown = () => host.querySelectorAll('[data-list="local"] > li').length === local.length && host.querySelector('[data-list="cloud"]') !== null;
  const loadBoth = async () => {
    [local, cloud] = await Promise.all([listProjects(), listCloudProjects()]);
  };

  window.__bench = {
    async size() {
      await loadBoth();
      const linked = new Set(local.map((meta) => meta.cloudProjectId));
      return { local: local.length, cloud: cloud.filter((row) => !linked.has(row.id)).length };
    },
    async mount() {
      const target = fresh();
      const begin = performance.now();
      await loadBoth();
      flushSync(() => target.render(view()));
      return (await painted(rowsShown)) - begin;
    },
    async baselineMount() {
      const target = fresh();
      const begin = performance.now();
      await loadBoth();
      flushSync(() => target.render(<PlainList local={local} cloud={cloud} />));
      return (await painted(plainShown)) - begin;
    },
    async renameRefresh(round) {
      const target = root ?? fresh();
      flushSync(() => target.render(view()));
      const first = local[0]!;
      const name = `Rinominato ${round}`;
      const begin = performance.now();
      await renameProject(first.id, name);
      local = await listProjects();
      flushSync(() => target.render(view()));
      return (await painted(() => host.querySelector(`[data-project-id="${first.id}"] .project-name`)?.textContent === name)) - begin;
    },
    async baselineRefresh(round) {
      const target = root ?? fresh();
      flushSync(() => target.render(<PlainList local={local} cloud={cloud} />));
      const begin = performance.now();
      local = await listProjects();
      local = local.map((meta, index) => (index === 0 ? { ...meta, name: `Semplice ${round}` } : meta));
      flushSync(() => target.render(<PlainList local={local} cloud={cloud} />));
      return (await painted(() => host.querySelector('[data-list="local"] > li button:nth-child(2)')?.textContent === `Semplice ${round}`)) - begin;
    },
    async alignHundred() {
      await loadBoth();
      const linked = local.filter((meta) => meta.cloudProjectId).slice(0, 100);
      for (const meta of linked) await setCloudSyncState(meta.id, { cloudAccessRole: "stale" });
      await loadBoth();
      const begin = performance.now();
      const changes = roleChanges(local, new Map(cloud.map((row) => [row.id, row])), userId);
      if (await alignRoles(changes, (id, role) => setCloudSyncState(id, { cloudAccessRole: role }))) local = await listProjects();
      const ms = performance.now() - begin;
      if (changes.length !== 100) throw new Error(`expected 100 changed roles, found ${changes.length}`);
      return ms;
    },
  };
}

window.__projectsPageBench = start;
