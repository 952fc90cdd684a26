// Whether the deleted-entity history can undo or redo, following its changes.
import { useSyncExternalStore } from "react";
import { cadDeleteHistoryState, subscribeCadDeleteHistory, type CadDeleteHistoryState } from "../../planModel/cadDeleteHistory";

export function useCadDeleteHistory(): CadDeleteHistoryState {
  return useSyncExternalStore(subscribeCadDeleteHistory, cadDeleteHistoryState, cadDeleteHistoryState);
}
