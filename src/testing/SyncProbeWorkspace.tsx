// Stands in for the workspace in the browser test of cloud sync (e2e/cloudSync.e2e.ts): the real
// workspace (the build's replacement reaches it), plus a probe that does what no built view does
// yet — link a local copy to a cloud project, join the project's two topics with the page's
// client, track presence, broadcast, rename a device and take the cloud copy the way the conflict
// dialog will — and reads the sync state through its read seam. The product never imports it.
import type { RealtimeChannel } from "@supabase/supabase-js";
import { useEffect } from "react";
import { Workspace as RealWorkspace, type WorkspaceProps } from "../App/Workspace";
import { backendClient } from "../cloud/backendClient";
import { currentCloudUserId, loadCloudProject } from "../cloud/cloudProjects";
import { normalizeProjectBundle } from "../model/normalize";
import { useProject } from "../provider/ProjectProvider";
import { getSessionLocalId, getSyncState } from "../provider/syncState";
import { createProject, getProjectMeta, setCloudMapping } from "../storage/projectStore";
import { RECOVERY_DATABASE } from "../storage/recoveryCopies";
import { getAllRecords, withDatabase } from "../storage/database";
import { getClientId, getClientType, sessionInstanceId } from "../sync/clientIdentity";
import { downloadCloudCopy } from "../sync/engine";
import { getMergeState } from "../sync/merge";
import { isRenderSettled } from "../sync/renderCounters";
import { getRealtimeState, stopRealtime } from "../sync/realtimeSession";
import { useSyncStatus } from "../sync/useSyncStatus";
import type { ProbeSyncState, SyncProbeApi } from "./syncProbeApi";

export * from "../App/Workspace";

interface ChangeEvent {
  at: number;
  record: Record<string, unknown>;
}

const events: ChangeEvent[] = [];
const broadcasts: { at: number; event: string; payload: unknown }[] = [];
const statuses: Record<string, string[]> = { events: [], presence: [] };
let channels: RealtimeChannel[] = [];
let presenceChannel: RealtimeChannel | null = null;
let renameDevice: ((id: string, label: string) => void) | null = null;
let openProject: ReturnType<typeof useProject> | null = null;

const probe: SyncProbeApi = {
  clientId: getClientId,
  sessionInstanceId: () => sessionInstanceId,
  syncState: () => getSyncState() as unknown as ProbeSyncState,
  sessionLocalId: getSessionLocalId,
  /** A local copy of the cloud project, linked to it for the signed-in account; answers its id. */
  async seedLinkedProject(cloudProjectId: string): Promise<string> {
    const userId = await currentCloudUserId();
    const cloud = await loadCloudProject(cloudProjectId);
    const localId = await createProject(cloud.name, normalizeProjectBundle(cloud.bundle));
    await setCloudMapping(localId, {
      cloudProjectId,
      cloudRevision: cloud.cloudRevision,
      cloudOwnerId: cloud.ownerId,
      cloudOrganizationId: cloud.organizationId,
      cloudClientId: cloud.clientId,
      cloudSavedAt: Date.now(),
      cloudLinkedUserId: userId,
      cloudAccessRole: cloud.accessRole,
    });
    return localId;
  },
  /** Joins the events and presence topics of a cloud project as the page will. */
  async joinTopics(cloudProjectId: string, accessRole: string): Promise<void> {
    const client = backendClient();
    // The probe owns the project's topics here: the page's own realtime layer leaves them first,
    // since the client keeps one channel per topic.
    stopRealtime();
    const topics = new Set([`realtime:project-events:${cloudProjectId}`, `realtime:project-presence:${cloudProjectId}`]);
    await Promise.all(client.getChannels().filter((channel) => topics.has(channel.topic)).map((channel) => client.removeChannel(channel)));
    const userId = await currentCloudUserId().catch(() => null);
    const eventsChannel = client
      .channel(`project-events:${cloudProjectId}`)
      .on("postgres_changes", { event: "INSERT", schema: "public", table: "project_change_events", filter: `project_id=eq.${cloudProjectId}` }, (payload) => {
        events.push({ at: Date.now(), record: payload.new });
      })
      .subscribe((status) => statuses.events!.push(status));
    const joinedAt = new Date().toISOString();
    const presence = client
      .channel(`project-presence:${cloudProjectId}`, { config: { private: true, presence: { key: sessionInstanceId } } })
      .on("presence", { event: "sync" }, () => undefined)
      .on("broadcast", { event: "ping" }, (message) => {
        broadcasts.push({ at: Date.now(), event: String(message.event), payload: message.payload });
      })
      .subscribe((status) => {
        statuses.presence!.push(status);
        if (String(status) !== "SUBSCRIBED") return;
        void presence.track({ userId, clientId: getClientId(), sessionInstanceId, clientType: getClientType(), accessRole, joinedAt, activeView: null });
      });
    channels = [eventsChannel, presence];
    presenceChannel = presence;
  },
  events: () => events.map((e) => ({ ...e })),
  statuses: () => ({ events: [...statuses.events!], presence: [...statuses.presence!] }),
  realtimeSessions: () => getRealtimeState().presenceSessions.map((session) => ({ ...session })),
  realtime: () => ({ transportStatus: getRealtimeState().transportStatus, remoteKnownRevision: getRealtimeState().remoteKnownRevision, merge: getMergeState(), renderSettled: isRenderSettled() }),
  presence: () => (presenceChannel ? Object.values(presenceChannel.presenceState()).flat() : []),
  broadcasts: () => [...broadcasts],
  broadcast: (payload: unknown) => presenceChannel?.send({ type: "broadcast", event: "ping", payload }),
  async leave(): Promise<void> {
    await Promise.all(channels.map((c) => backendClient().removeChannel(c)));
    channels = [];
    presenceChannel = null;
  },
  renameDevice(id: string, label: string): void {
    if (!renameDevice) throw new Error("no project is open");
    renameDevice(id, label);
  },
  removeConnection(id: string): void {
    if (!openProject) throw new Error("no project is open");
    openProject.removeConnection(id);
  },
  setConnectionFields(id: string, patch: Record<string, unknown>) {
    if (!openProject) throw new Error("no project is open");
    return { ...openProject.setConnectionFields(id, patch) };
  },
  connectionCode: (id: string) => openProject?.connections.find((cable) => cable.id === id)?.code ?? null,
  undo(): void {
    openProject?.undo();
  },
  openProject: () =>
    openProject && {
      devices: openProject.devices.map((device) => ({ id: device.id, label: device.label })),
      connections: openProject.connections.map((cable) => cable.id),
      canUndo: openProject.canUndo,
    },
  downloadCloudCopy: () => downloadCloudCopy({ preserveLocal: true }),
  storedMeta: (localId: string) => getProjectMeta(localId),
  recoveryCopies: () => withDatabase(RECOVERY_DATABASE, (db) => getAllRecords(db, "copies")),
};

declare global {
  interface Window {
    __zuntaSyncProbe?: SyncProbeApi;
  }
}
window.__zuntaSyncProbe = probe;

/** Inside the provider: the open project's rename and its device names, shown for the screenshots. */
function ProjectHandle() {
  const project = useProject();
  const sync = useSyncStatus();
  const rename = project.renameDevice;
  useEffect(() => {
    openProject = project;
    return () => {
      if (openProject === project) openProject = null;
    };
  }, [project]);
  useEffect(() => {
    renameDevice = rename;
    return () => {
      if (renameDevice === rename) renameDevice = null;
    };
  }, [rename]);
  return (
    <ul className="sync-probe-devices" data-role="sync-probe-devices" style={{ position: "fixed", right: 8, bottom: 8, margin: 0, padding: 8, background: "#fff", color: "#000", listStyle: "none" }}>
      <li data-role="sync-probe-status">
        {sync.status} · R{sync.cloudRevision ?? "-"}
      </li>
      {project.devices.map((device) => (
        <li key={device.id} data-device-id={device.id}>
          {device.label}
        </li>
      ))}
    </ul>
  );
}

export function Workspace(props: WorkspaceProps) {
  return (
    <>
      <RealWorkspace {...props} />
      <ProjectHandle />
    </>
  );
}
