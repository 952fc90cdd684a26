// React bindings of the edit intents: re-render on every change of own or remote intents.
import { useMemo, useSyncExternalStore } from "react";
import { editIntentsVersion, isBeingEditedRemotely, remoteEditorsOf, subscribeEditIntents, type EditTarget, type RemoteEditor } from "./editIntents";

const useIntentsVersion = () => useSyncExternalStore(subscribeEditIntents, editIntentsVersion, editIntentsVersion);

export function useRemoteEditors(target: EditTarget): RemoteEditor[] {
  const version = useIntentsVersion();
  const { type, id } = target;
  // The version stands for the intents' contents.
  // eslint-disable-next-line react-hooks/exhaustive-deps -- see above
  return useMemo(() => remoteEditorsOf({ type, id }), [version, type, id]);
}

export function useIsBeingEditedRemotely(target: EditTarget): boolean {
  useIntentsVersion();
  return isBeingEditedRemotely(target);
}
