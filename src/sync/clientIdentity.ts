// Who this client is to the backend and to collaborators: a client id kept in local storage (its
// own saves come back as events carrying it), the kind of client, and one id per page load for
// presence.
import { isDesktop } from "../platform/runtimeInfo";
import { randomUuid } from "../storage/randomUuid";

export const CLIENT_ID_KEY = "zunta-client-id";

export type ClientType = "desktop" | "web" | "unknown";

interface KeyValue {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

function localStore(): KeyValue | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

/**
 * The client id of this page: the stored one, else a new one stored for next time. Kept for the
 * page's life once known, so a storage that fails gives one id per page load rather than one per
 * call (a save answered under another id would look like someone else's).
 */
export function createClientIdentity(storage: () => KeyValue | null = localStore, makeId: () => string = randomUuid) {
  let known: string | null = null;
  return {
    getClientId(): string {
      if (known !== null) return known;
      let id: string | null = null;
      try {
        id = storage()?.getItem(CLIENT_ID_KEY) ?? null;
      } catch {
        id = null;
      }
      if (!id) {
        id = makeId();
        try {
          storage()?.setItem(CLIENT_ID_KEY, id);
        } catch {
          // Not kept past this page load.
        }
      }
      known = id;
      return id;
    },
  };
}

const identity = createClientIdentity();

export const getClientId = (): string => identity.getClientId();

export function getClientType(): ClientType {
  try {
    return isDesktop() ? "desktop" : "web";
  } catch {
    return "unknown";
  }
}

/** One per page load: the presence key of this page. */
export const sessionInstanceId: string = randomUuid();
