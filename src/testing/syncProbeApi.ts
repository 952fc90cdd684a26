// What the cloud sync probe (SyncProbeWorkspace.tsx) hands the browser test, as plain types: the
// test reads them without loading the page's modules.
export interface ProbeSyncState {
  status: string;
  cloudRevision: number | null;
  errorKind: string | null;
  lastError: string | null;
  conflict: { currentRevision: number | null; currentUpdatedAt: string | null; currentName: string | null } | null;
  remoteNewer: boolean;
}

export interface ProbeChangeEvent {
  /** When the page received it (ms). */
  at: number;
  record: Record<string, unknown>;
}

export interface SyncProbeApi {
  clientId(): string;
  sessionInstanceId(): string;
  syncState(): ProbeSyncState;
  sessionLocalId(): string | null;
  seedLinkedProject(cloudProjectId: string): Promise<string>;
  joinTopics(cloudProjectId: string, accessRole: string): Promise<void>;
  events(): ProbeChangeEvent[];
  statuses(): { events: string[]; presence: string[] };
  presence(): Record<string, unknown>[];
  /** The sessions the page's own realtime layer lists. */
  realtimeSessions(): Record<string, unknown>[];
  /** The page's realtime layer and merge engine, as they stand. */
  realtime(): { transportStatus: string; remoteKnownRevision: number | null; merge: unknown; renderSettled: boolean };
  broadcasts(): { at: number; event: string; payload: unknown }[];
  broadcast(payload: unknown): Promise<unknown> | undefined;
  leave(): Promise<void>;
  renameDevice(id: string, label: string): void;
  removeConnection(id: string): void;
  /** A cable's fields changed as its properties would; answers the store's verdict. */
  setConnectionFields(id: string, patch: Record<string, unknown>): { ok: boolean; reason?: string };
  undo(): void;
  openProject(): { devices: { id: string; label: string }[]; connections: string[]; canUndo: boolean } | null;
  connectionCode(id: string): string | null;
  downloadCloudCopy(): Promise<{ ok: boolean; message?: string }>;
  storedMeta(localId: string): Promise<{ cloudRevision?: number; cloudDirty?: boolean } | undefined>;
  recoveryCopies(): Promise<unknown[]>;
}
