// The export entries a view adds to the export menu while it is shown: listed under the view's
// scope, republished only when what the menu shows of them changes, and always running the newest
// function the view gave.

export type ActionGroup = "view" | "data";

export interface ViewExportAction {
  key: string;
  label: string;
  title?: string;
  group: ActionGroup;
  disabled?: boolean;
  run(): void;
}

export interface ListedExportAction extends Omit<ViewExportAction, "run"> {
  /** The scope, a colon and the entry's own key. */
  key: string;
  run(): void;
}

const byScope = new Map<string, readonly ViewExportAction[]>();
const newest = new Map<string, () => void>();
const listeners = new Set<() => void>();
let listed: readonly ListedExportAction[] = [];

const shown = (action: ListedExportAction | ViewExportAction, key: string) => [key, action.label, action.title ?? "", action.group, action.disabled === true].join("\u0000");

function republish(): void {
  const next: ListedExportAction[] = [];
  for (const [scope, actions] of byScope) {
    for (const action of actions) {
      const key = `${scope}:${action.key}`;
      next.push({ key, label: action.label, title: action.title, group: action.group, disabled: action.disabled === true, run: () => newest.get(key)?.() });
    }
  }
  const same = next.length === listed.length && next.every((action, i) => shown(action, action.key) === shown(listed[i]!, listed[i]!.key));
  if (same) return;
  listed = next;
  for (const listener of listeners) listener();
}

/** Replaces the scope's entries; answers the function that removes them (when the view unmounts). */
export function registerViewExportActions(scope: string, actions: readonly ViewExportAction[]): () => void {
  for (const key of [...newest.keys()]) if (key.startsWith(`${scope}:`)) newest.delete(key);
  for (const action of actions) newest.set(`${scope}:${action.key}`, action.run);
  byScope.set(scope, actions);
  republish();
  return () => {
    if (byScope.get(scope) !== actions) return;
    byScope.delete(scope);
    for (const key of [...newest.keys()]) if (key.startsWith(`${scope}:`)) newest.delete(key);
    republish();
  };
}

/** The listed entries: the same array until a key, label, title, group or disabled flag changes. */
export function viewExportActions(): readonly ListedExportAction[] {
  return listed;
}

export function subscribeViewExportActions(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
