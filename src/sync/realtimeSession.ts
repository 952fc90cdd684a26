// The page's realtime layer: the backend client's channels, the page's client identity, edit
// intents, the sync state's base revision and the merge engine.
import type { SupabaseClient } from "@supabase/supabase-js";
import { useSyncExternalStore } from "react";
import { backendClient } from "../cloud/backendClient";
import { readCloudRevision } from "../cloud/cloudProjects";
import { bindEditIntents, unbindEditIntents } from "../provider/editIntents";
import { getClientId, getClientType, sessionInstanceId } from "./clientIdentity";
import { getSyncState, setRemoteNewer } from "./engine";
import { onRemoteNewer } from "./merge";
import { createRealtime, type RealtimeChannelLike, type RealtimeState } from "./realtime";

const realtime = createRealtime({
  channel: (name, options) => backendClient().channel(name, options as Parameters<SupabaseClient["channel"]>[1]) as unknown as RealtimeChannelLike,
  removeChannel: (channel) => backendClient().removeChannel(channel as never),
  readCloudRevision,
  getBaseRevision: () => getSyncState().cloudRevision,
  setRemoteNewer,
  onRemoteNewer,
  getClientId,
  getClientType,
  sessionInstanceId,
  bindEditIntents,
  unbindEditIntents,
});

export const { startRealtime, stopRealtime, setActiveView, getRealtimeState } = realtime;
export const subscribeRealtimeState: (listener: () => void) => () => void = realtime.subscribe;

export function useRealtimeState(): RealtimeState {
  return useSyncExternalStore(subscribeRealtimeState, getRealtimeState, getRealtimeState);
}
