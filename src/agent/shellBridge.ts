// The desktop shell bridge: the application frame publishes how to open a project and which one
// is open, and the navigation how to leave it; agent access drives them from outside React.

export interface PublishedShell {
  open(projectId: string): Promise<boolean>;
  activeId(): string | null;
}

export interface ShellBridge {
  /** Stores the shell; answers the function that removes it again (only if still the same). */
  publishShell(shell: PublishedShell): () => void;
  publishLeave(leave: () => unknown): () => void;
  available(): boolean;
  activeId(): string | null;
  open(projectId: string): Promise<boolean>;
  /** Calls the published leave function; answers whether there was one. */
  leave(): boolean;
}

export function createShellBridge(): ShellBridge {
  let shell: PublishedShell | null = null;
  let leaveFn: (() => unknown) | null = null;
  return {
    publishShell(next) {
      shell = next;
      return () => {
        if (shell === next) shell = null;
      };
    },
    publishLeave(next) {
      leaveFn = next;
      return () => {
        if (leaveFn === next) leaveFn = null;
      };
    },
    available: () => shell !== null,
    activeId: () => shell?.activeId() ?? null,
    async open(projectId) {
      if (!shell) return false;
      return (await shell.open(projectId)) === true;
    },
    leave() {
      if (!leaveFn) return false;
      leaveFn();
      return true;
    },
  };
}

export const shellBridge: ShellBridge = createShellBridge();
