// The actor stamped on every commissioning and network change: the signed-in account, or none.
import { useMemo } from "react";
import { changeActorOf } from "../../accounts/profile";
import { useOptionalAuth } from "../../providers/AuthProvider";

export function useChangeActor(): { id: string; name: string } | null {
  const user = useOptionalAuth()?.user ?? null;
  return useMemo(() => changeActorOf(user), [user]);
}
