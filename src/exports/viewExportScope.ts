// The choices a view publishes for its exports while it is shown (the I/O mapping's sub-view, port
// label mode and selected switch): the menu reads them when it builds a request, so a print or PDF
// shows what the view showed at that moment.

export type ExportScopeValues = Readonly<Record<string, string | null>>;

const byView = new Map<string, ExportScopeValues>();
const listeners = new Set<() => void>();
let version = 0;

const same = (a: ExportScopeValues | undefined, b: ExportScopeValues) => a !== undefined && Object.keys(a).length === Object.keys(b).length && Object.entries(b).every(([key, value]) => a[key] === value);

function changed(): void {
  version += 1;
  for (const listener of listeners) listener();
}

/** Sets the view's choices (nothing changes when they are the same); answers the function that takes them back. */
export function publishViewExportScope(view: string, values: ExportScopeValues): () => void {
  if (!same(byView.get(view), values)) {
    byView.set(view, { ...values });
    changed();
  }
  const published = byView.get(view);
  return () => {
    if (byView.get(view) !== published) return;
    byView.delete(view);
    changed();
  };
}

/** The view's published choices; null while it is not shown. */
export function viewExportScope(view: string): ExportScopeValues | null {
  return byView.get(view) ?? null;
}

export function subscribeViewExportScope(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Changes whenever a view's choices do. */
export function viewExportScopeVersion(): number {
  return version;
}

/**
 * A request with the I/O mapping's published sub-view and label mode, for its own pages and the
 * whole project's switch pages; any other request as it is.
 */
export function withPublishedChoices<Scope extends { kind: string }>(scope: Scope): Scope {
  if (scope.kind !== "frontPanel" && scope.kind !== "fullProject") return scope;
  const published = viewExportScope("frontPanel");
  if (!published) return scope;
  return { ...scope, subView: published.subView, portLabelMode: published.portLabelMode };
}
