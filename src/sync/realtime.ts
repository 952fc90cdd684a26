// The open cloud project's two realtime channels: the events channel that reports every save of
// the project (newer revisions go to the merge engine) and the private presence channel that lists
// who has the project open and carries the edit intents. Plain TypeScript over an injected channel
// source (`createRealtime`); the page's instance is in `realtimeSession.ts`.
import type { EditIntentSession, IntentChannel } from "../provider/editIntents";
import { isRecord } from "../model/records";

export type TransportStatus = "connected" | "error" | "disconnected" | "connecting";
export type ChannelStatus = "connected" | "error" | "disconnected" | "connecting";

export interface PresencePayload {
  userId: string | null;
  clientId: string;
  sessionInstanceId: string;
  clientType: string;
  accessRole: string | null;
  joinedAt: string;
  activeView: string | null;
}

export interface RealtimeState {
  transportStatus: TransportStatus;
  remoteKnownRevision: number | null;
  lastRemoteEvent: Record<string, unknown> | null;
  /** Self-declared by each page: shown, never a source of rights. */
  presenceSessions: Record<string, unknown>[];
}

export interface RealtimeStart {
  localId: string;
  cloudProjectId: string;
  userId: string | null;
  accessRole: string | null;
  canEdit: boolean;
}

/** The part of the backend client's channel the realtime layer uses. */
export interface RealtimeChannelLike {
  on(type: "postgres_changes", filter: Record<string, string>, callback: (payload: { new?: unknown }) => void): unknown;
  on(type: "presence", filter: { event: "sync" }, callback: () => void): unknown;
  on(type: "presence", filter: { event: "join" }, callback: (message: { key?: unknown; newPresences?: unknown }) => void): unknown;
  on(type: "broadcast", filter: { event: string }, callback: (message: { payload?: unknown }) => void): unknown;
  on(type: "presence", filter: { event: "leave" }, callback: (message: { key?: unknown; leftPresences?: unknown }) => void): unknown;
  send: IntentChannel["send"];
  subscribe(callback: (status: string) => void): unknown;
  track(payload: PresencePayload): Promise<unknown>;
  untrack(): Promise<unknown>;
  presenceState(): Record<string, unknown[]>;
}

export interface RealtimeDeps {
  channel(name: string, options?: Record<string, unknown>): RealtimeChannelLike;
  removeChannel(channel: RealtimeChannelLike): unknown;
  readCloudRevision(cloudProjectId: string): Promise<number | null>;
  getBaseRevision(): number | null;
  setRemoteNewer(flag: boolean, revision?: number | null): void;
  onRemoteNewer(revision: number): unknown;
  getClientId(): string;
  getClientType(): string;
  sessionInstanceId: string;
  bindEditIntents(channel: IntentChannel, session: EditIntentSession): void;
  unbindEditIntents(): void;
  now?(): number;
}

const SAVE_EVENTS: ReadonlySet<string> = new Set(["project_saved", "project_restored"]);

export function channelStatusOf(status: string): ChannelStatus {
  switch (status) {
    case "SUBSCRIBED":
      return "connected";
    case "CLOSED":
      return "disconnected";
    case "CHANNEL_ERROR":
    case "TIMED_OUT":
      return "error";
    default:
      return "connecting";
  }
}

export function transportStatus(events: ChannelStatus, presence: ChannelStatus): TransportStatus {
  if (events === "connected" && presence === "connected") return "connected";
  if (events === "error" || presence === "error") return "error";
  if (events === "disconnected" && presence === "disconnected") return "disconnected";
  return "connecting";
}

const STOPPED: RealtimeState = Object.freeze({ transportStatus: "disconnected", remoteKnownRevision: null, lastRemoteEvent: null, presenceSessions: [] });

export function createRealtime(deps: RealtimeDeps) {
  const now = () => (deps.now ? deps.now() : Date.now());
  let state: RealtimeState = STOPPED;
  const listeners = new Set<() => void>();
  let params: RealtimeStart | null = null;
  let statuses: { events: ChannelStatus; presence: ChannelStatus } = { events: "disconnected", presence: "disconnected" };
  let eventsChannel: RealtimeChannelLike | null = null;
  let presenceChannel: RealtimeChannelLike | null = null;
  let activeView: string | null = null;
  let joinedAt: string | null = null;

  function setState(patch: Partial<RealtimeState>): void {
    state = { ...state, ...patch };
    for (const listener of [...listeners]) listener();
  }

  function setStatus(which: "events" | "presence", status: ChannelStatus): void {
    statuses = { ...statuses, [which]: status };
    setState({ transportStatus: transportStatus(statuses.events, statuses.presence) });
  }

  /** The known revision against the sync state's base: hand a newer one to the merge engine. */
  function compare(): void {
    const known = state.remoteKnownRevision;
    const base = deps.getBaseRevision();
    if (known !== null && (base === null || known > base)) void deps.onRemoteNewer(known);
    else deps.setRemoteNewer(false);
  }

  async function readRevision(current: RealtimeStart): Promise<void> {
    let revision: number | null;
    try {
      revision = await deps.readCloudRevision(current.cloudProjectId);
    } catch {
      return;
    }
    if (params !== current || typeof revision !== "number" || !Number.isFinite(revision)) return;
    if (state.remoteKnownRevision === null || revision > state.remoteKnownRevision) setState({ remoteKnownRevision: revision });
    compare();
  }

  function handleEvent(current: RealtimeStart, row: unknown): void {
    if (params !== current || !isRecord(row)) return;
    setState({ lastRemoteEvent: row });
    if (!SAVE_EVENTS.has(String(row.event_type))) return;
    // Our own save: its revision is already the base.
    if (row.client_id === deps.getClientId()) return;
    const revision = row.project_revision;
    if (typeof revision !== "number" || !Number.isFinite(revision)) return;
    if (state.remoteKnownRevision !== null && revision <= state.remoteKnownRevision) return;
    setState({ remoteKnownRevision: revision });
    compare();
  }

  function payload(current: RealtimeStart): PresencePayload {
    joinedAt ??= new Date(now()).toISOString();
    return {
      userId: current.userId,
      clientId: deps.getClientId(),
      sessionInstanceId: deps.sessionInstanceId,
      clientType: deps.getClientType(),
      accessRole: current.accessRole,
      joinedAt,
      activeView,
    };
  }

  function track(current: RealtimeStart): void {
    const channel = presenceChannel;
    if (!channel || params !== current) return;
    channel.track(payload(current)).catch(() => undefined);
  }

  function startRealtime(start: RealtimeStart): void {
    stopRealtime();
    const current = { ...start };
    params = current;
    statuses = { events: "connecting", presence: "connecting" };
    setState({ transportStatus: "connecting" });
    void readRevision(current);

    const events = deps.channel(`project-events:${current.cloudProjectId}`);
    events.on("postgres_changes", { event: "INSERT", schema: "public", table: "project_change_events", filter: `project_id=eq.${current.cloudProjectId}` }, (message) => handleEvent(current, message.new));
    eventsChannel = events;
    events.subscribe((status) => {
      if (params !== current) return;
      const was = statuses.events;
      const next = channelStatusOf(status);
      setStatus("events", next);
      // A save made while disconnected sent no event we heard.
      if (next === "connected" && was !== "connected") void readRevision(current);
    });

    const presence = deps.channel(`project-presence:${current.cloudProjectId}`, { config: { private: true, presence: { key: deps.sessionInstanceId } } });
    // One session per key (the session instance id), kept from the join and leave events: the
    // client's own presence state keeps a session's earlier payloads once it tracks again (a view
    // change) and then never lets that session leave; the events' payloads are intact.
    const sessions = new Map<string, Record<string, unknown>>();
    presence.on("presence", { event: "join" }, ({ key, newPresences }) => {
      const latest = Array.isArray(newPresences) ? newPresences.filter(isRecord).at(-1) : undefined;
      if (params === current && typeof key === "string" && latest) sessions.set(key, latest);
    });
    presence.on("presence", { event: "leave" }, ({ key, leftPresences }) => {
      const known = typeof key === "string" ? sessions.get(key) : undefined;
      if (known && Array.isArray(leftPresences) && leftPresences.some((left) => isRecord(left) && left.presence_ref === known.presence_ref)) sessions.delete(key as string);
    });
    presence.on("presence", { event: "sync" }, () => {
      if (params !== current) return;
      const present = presence.presenceState();
      for (const key of [...sessions.keys()]) if (!Object.hasOwn(present, key)) sessions.delete(key);
      setState({ presenceSessions: [...sessions.values()] });
    });
    presenceChannel = presence;
    deps.bindEditIntents(presence, { userId: current.userId, clientId: deps.getClientId(), sessionInstanceId: deps.sessionInstanceId, clientType: deps.getClientType(), canEdit: current.canEdit });
    presence.subscribe((status) => {
      if (params !== current) return;
      setStatus("presence", channelStatusOf(status));
      if (status === "SUBSCRIBED") track(current);
    });
  }

  function stopRealtime(): void {
    const channels = [eventsChannel, presenceChannel];
    const presence = presenceChannel;
    const wasRunning = params !== null;
    params = null;
    eventsChannel = null;
    presenceChannel = null;
    activeView = null;
    joinedAt = null;
    statuses = { events: "disconnected", presence: "disconnected" };
    if (wasRunning) deps.setRemoteNewer(false);
    deps.unbindEditIntents();
    if (presence) {
      try {
        presence.untrack().catch(() => undefined);
      } catch {
        // Leaving is best effort: the channel goes away below anyway.
      }
    }
    for (const channel of channels) if (channel) void deps.removeChannel(channel);
    if (state !== STOPPED) {
      state = STOPPED;
      for (const listener of [...listeners]) listener();
    }
  }

  function setActiveView(view: string | null): void {
    activeView = view;
    if (params && statuses.presence === "connected") track(params);
  }

  return {
    startRealtime,
    stopRealtime,
    setActiveView,
    getRealtimeState: (): RealtimeState => state,
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export type Realtime = ReturnType<typeof createRealtime>;
