// Edit intents: while the user edits an object of a shared project, the other sessions on its
// presence channel are told, so their views can warn before two people change the same thing and
// the merge engine does not fast-forward under someone who is typing. Own intents end 7 s after the
// last touch and are repeated every 9 s while they last; other sessions' intents are dropped 27 s
// after they were last heard of, or when those sessions leave.
import { installStoreSeams } from "../stores/seams";

export const EDIT_INTENT_HEARTBEAT_MS = 9_000;
export const EDIT_INTENT_IDLE_MS = 7_000;
export const REMOTE_INTENT_EXPIRY_MS = 27_000;
export const REMOTE_INTENT_SWEEP_MS = 5_000;

export const EDIT_INTENT_EVENTS = {
  start: "edit_intent_start",
  heartbeat: "edit_intent_heartbeat",
  end: "edit_intent_end",
} as const;

export interface EditTarget {
  type: string;
  id: string;
}

export interface EditIntentSession {
  userId: string | null;
  clientId: string;
  sessionInstanceId: string;
  clientType: string;
  canEdit: boolean;
}

export interface EditIntentPayload {
  entityType: string;
  entityId: string;
  sessionInstanceId: string;
  clientId: string;
  clientType: string;
  timestamp: number;
}

export interface RemoteEditor {
  sessionInstanceId: string;
  clientId: string;
  clientType: string;
  lastSeenAt: number;
}

/** The part of a realtime channel (the backend client's) that intents use. */
export interface IntentChannel {
  on(type: "broadcast", filter: { event: string }, callback: (message: { payload?: unknown }) => void): unknown;
  on(type: "presence", filter: { event: "leave" }, callback: (message: { key?: unknown; leftPresences?: unknown }) => void): unknown;
  send(message: { type: "broadcast"; event: string; payload: EditIntentPayload }): unknown;
}

export interface EditIntents {
  bindEditIntents(channel: IntentChannel, session: EditIntentSession): void;
  unbindEditIntents(): void;
  startEditIntent(target: EditTarget): void;
  /** Ends this user's intent on the target at once (another object was selected). */
  endEditIntent(target: EditTarget): void;
  isBeingEditedRemotely(target: EditTarget): boolean;
  remoteEditorsOf(target: EditTarget): RemoteEditor[];
  hasOwnEditIntents(): boolean;
  subscribeEditIntents(listener: () => void): () => void;
  /** Raised at every change; a snapshot for the hooks. */
  editIntentsVersion(): number;
}

export const intentKey = (target: EditTarget) => `${target.type}:${target.id}`;

const text = (value: unknown): value is string => typeof value === "string" && value !== "";

function payloadOf(value: unknown): EditIntentPayload | null {
  if (typeof value !== "object" || value === null) return null;
  const fields = value as Record<string, unknown>;
  if (!text(fields.entityType) || !text(fields.entityId) || !text(fields.sessionInstanceId) || !text(fields.clientId) || !text(fields.clientType)) return null;
  return fields as unknown as EditIntentPayload;
}

export function createEditIntents(): EditIntents {
  let binding: { channel: IntentChannel; session: EditIntentSession } | null = null;
  // Own intents: key → its target and idle timer.
  const own = new Map<string, { target: EditTarget; idle: ReturnType<typeof setTimeout> }>();
  // Other sessions' intents: key → session instance id → who and when.
  const remote = new Map<string, Map<string, Omit<RemoteEditor, "sessionInstanceId">>>();
  let heartbeat: ReturnType<typeof setInterval> | null = null;
  let sweep: ReturnType<typeof setInterval> | null = null;
  let version = 0;
  const listeners = new Set<() => void>();

  const changed = () => {
    version += 1;
    for (const listener of [...listeners]) listener();
  };

  function broadcast(event: string, target: EditTarget): void {
    if (!binding) return;
    const { session, channel } = binding;
    const payload: EditIntentPayload = {
      entityType: target.type,
      entityId: target.id,
      sessionInstanceId: session.sessionInstanceId,
      clientId: session.clientId,
      clientType: session.clientType,
      timestamp: Date.now(),
    };
    try {
      void Promise.resolve(channel.send({ type: "broadcast", event, payload })).catch(() => {});
    } catch {
      // A lost broadcast only delays what collaborators see.
    }
  }

  const stopHeartbeat = () => {
    if (heartbeat !== null) clearInterval(heartbeat);
    heartbeat = null;
  };

  function startSweep(): void {
    if (sweep !== null) return;
    sweep = setInterval(() => {
      const cutoff = Date.now() - REMOTE_INTENT_EXPIRY_MS;
      let dropped = false;
      for (const [key, sessions] of remote) {
        for (const [id, entry] of sessions) {
          if (entry.lastSeenAt < cutoff) {
            sessions.delete(id);
            dropped = true;
          }
        }
        if (sessions.size === 0) remote.delete(key);
      }
      if (dropped) changed();
    }, REMOTE_INTENT_SWEEP_MS);
  }

  function endOwn(key: string): void {
    const intent = own.get(key);
    if (!intent) return;
    clearTimeout(intent.idle);
    own.delete(key);
    broadcast(EDIT_INTENT_EVENTS.end, intent.target);
    if (own.size === 0) stopHeartbeat();
    changed();
  }

  function received(event: string, message: { payload?: unknown }, channel: IntentChannel): void {
    if (binding?.channel !== channel) return;
    const payload = payloadOf(message?.payload);
    if (!payload || payload.sessionInstanceId === binding.session.sessionInstanceId) return;
    const key = intentKey({ type: payload.entityType, id: payload.entityId });
    if (event === EDIT_INTENT_EVENTS.end) {
      const sessions = remote.get(key);
      if (!sessions?.delete(payload.sessionInstanceId)) return;
      if (sessions.size === 0) remote.delete(key);
    } else {
      let sessions = remote.get(key);
      if (!sessions) remote.set(key, (sessions = new Map<string, Omit<RemoteEditor, "sessionInstanceId">>()));
      sessions.set(payload.sessionInstanceId, { clientId: payload.clientId, clientType: payload.clientType, lastSeenAt: Date.now() });
      // A viewer never starts an intent of its own: the sweep must run for the ones it hears of too.
      startSweep();
    }
    changed();
  }

  function left(message: { key?: unknown; leftPresences?: unknown }, channel: IntentChannel): void {
    if (binding?.channel !== channel) return;
    const gone = new Set<string>();
    if (text(message?.key)) gone.add(message.key);
    if (Array.isArray(message?.leftPresences)) {
      for (const presence of message.leftPresences as unknown[]) {
        const id = typeof presence === "object" && presence !== null ? (presence as Record<string, unknown>).sessionInstanceId : undefined;
        if (text(id)) gone.add(id);
      }
    }
    let dropped = false;
    for (const [key, sessions] of remote) {
      for (const id of gone) dropped = sessions.delete(id) || dropped;
      if (sessions.size === 0) remote.delete(key);
    }
    if (dropped) changed();
  }

  const api: EditIntents = {
    bindEditIntents(channel, session) {
      api.unbindEditIntents();
      binding = { channel, session };
      for (const event of Object.values(EDIT_INTENT_EVENTS)) channel.on("broadcast", { event }, (message) => received(event, message, channel));
      channel.on("presence", { event: "leave" }, (message) => left(message, channel));
    },

    unbindEditIntents() {
      if (!binding && own.size === 0 && remote.size === 0) return;
      for (const { target, idle } of own.values()) {
        clearTimeout(idle);
        broadcast(EDIT_INTENT_EVENTS.end, target);
      }
      own.clear();
      remote.clear();
      stopHeartbeat();
      if (sweep !== null) clearInterval(sweep);
      sweep = null;
      binding = null;
      changed();
    },

    startEditIntent(target) {
      if (!binding || !binding.session.canEdit || !text(target?.type) || !text(target?.id)) return;
      const key = intentKey(target);
      const known = own.get(key);
      if (known) clearTimeout(known.idle);
      const idle = setTimeout(() => endOwn(key), EDIT_INTENT_IDLE_MS);
      own.set(key, { target: { type: target.type, id: target.id }, idle });
      if (known) return;
      broadcast(EDIT_INTENT_EVENTS.start, target);
      if (heartbeat === null) {
        heartbeat = setInterval(() => {
          for (const intent of own.values()) broadcast(EDIT_INTENT_EVENTS.heartbeat, intent.target);
        }, EDIT_INTENT_HEARTBEAT_MS);
      }
      startSweep();
      changed();
    },

    endEditIntent: (target) => endOwn(intentKey(target)),

    isBeingEditedRemotely: (target) => (remote.get(intentKey(target))?.size ?? 0) > 0,

    remoteEditorsOf(target) {
      const sessions = remote.get(intentKey(target));
      return sessions ? [...sessions].map(([sessionInstanceId, entry]) => ({ sessionInstanceId, ...entry })) : [];
    },

    hasOwnEditIntents: () => own.size > 0,

    subscribeEditIntents(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },

    editIntentsVersion: () => version,
  };
  return api;
}

const page = createEditIntents();

export const bindEditIntents = page.bindEditIntents;
export const unbindEditIntents = page.unbindEditIntents;
export const startEditIntent = page.startEditIntent;
export const endEditIntent = page.endEditIntent;
export const isBeingEditedRemotely = page.isBeingEditedRemotely;
export const remoteEditorsOf = page.remoteEditorsOf;
export const hasOwnEditIntents = page.hasOwnEditIntents;
export const subscribeEditIntents = page.subscribeEditIntents;
export const editIntentsVersion = page.editIntentsVersion;

// The dispatch pipeline and the catalog stores announce intents through the stores' seam.
installStoreSeams({ startEditIntent });
