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
  /** A custom device type through the library's save function, as the quick form will. */
  saveCustomType(type: Record<string, unknown>): boolean;
  state(): ProbeLibraryState;
  sync(): Promise<unknown>;
}
