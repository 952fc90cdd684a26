// The read model's sources over the workspace: the local project store, the open editor, and the
// backend client. Built by the agent host when agent access starts.
import { isRecord } from "../model/records";
import type { CommittedPublisher } from "./committedProject";
import { createOpenReader, type HydrationView, type OpenProjectFlags, type OpenRead } from "./openProject";
import type { LocalAdapter } from "./readModel";

const nonEmptyOrNull = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);

export interface ProjectStoreReads {
  listProjects(): Promise<readonly unknown[]>;
  getProjectMeta(id: string): Promise<unknown>;
  loadProjectBundle(id: string): Promise<unknown>;
}

export function createLocalAdapter(store: ProjectStoreReads): LocalAdapter {
  return {
    async listAll() {
      const metas = await store.listProjects();
      return metas.filter(isRecord).map((meta) => ({ id: meta.id, cloudProjectId: nonEmptyOrNull(meta.cloudProjectId) }));
    },
    async getMeta(id) {
      const meta = await store.getProjectMeta(id);
      if (!isRecord(meta)) return null;
      return { name: typeof meta.name === "string" ? meta.name : null, cloudProjectId: nonEmptyOrNull(meta.cloudProjectId) };
    },
    async loadBundle(id) {
      const [bundle, meta] = await Promise.all([store.loadProjectBundle(id), store.getProjectMeta(id)]);
      if (!isRecord(bundle) || !isRecord(meta)) return null;
      const updatedAt = typeof meta.updatedAt === "number" && Number.isFinite(meta.updatedAt) ? meta.updatedAt : 0;
      return { bundle, updatedAt };
    },
  };
}

export interface OpenAdapterOptions {
  currentHydration: () => HydrationView;
  persistBlockReason: (projectId: string) => string | null;
  committed: Pick<CommittedPublisher, "read">;
  buildBundle: (state: unknown) => unknown;
  readFlags: (projectId: string) => OpenProjectFlags;
  epoch: string;
}

export interface OpenAdapter {
  openProjectId(): string | null;
  readOpen(localId: string): OpenRead;
}

export function createOpenAdapter(options: OpenAdapterOptions): OpenAdapter {
  const readOpen = createOpenReader({
    currentHydration: options.currentHydration,
    persistBlockReason: options.persistBlockReason,
    readCommitted: () => options.committed.read(),
    buildBundle: options.buildBundle,
    readFlags: options.readFlags,
    epoch: options.epoch,
  });
  return {
    openProjectId: () => options.currentHydration().projectId,
    readOpen,
  };
}
