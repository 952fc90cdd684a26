// Agent access is not built yet: there is nothing to restore.
export async function restoreAgentAccess(): Promise<boolean> {
  return false;
}
