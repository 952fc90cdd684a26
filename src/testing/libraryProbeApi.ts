// What the library probe (LibraryProbeWorkspace.tsx) hands the browser test, as plain types: the
// test reads them without loading the page's modules.
export interface ProbeLibraryState {
  scope: string | null;
  signalTypes: { id: string; label: string; color: string }[];
  customTypes: { id: string; name: string; images: unknown }[];
  pending: number;
  conflicts: number;
  lastError: string | null;
  lastSyncAt: number | null;
}

export interface LibraryProbeApi {
  /** A new custom signal type, as the signal type list creates one; answers its id. */
  createSignalType(name: string): string | null;
  /** Changes a signal type (built-in or custom) the way the type list's fields do. */
  setSignalType(id: string, patch: Record<string, unknown>): boolean;
  /** A custom device type through the library's save function, as the quick form will. */
  saveCustomType(type: Record<string, unknown>): boolean;
  /** Shows a library type in the schematic's properties panel, as the sidebar's card will. */
  selectLibraryType(id: string): void;
  state(): ProbeLibraryState;
  sync(): Promise<unknown>;
}
