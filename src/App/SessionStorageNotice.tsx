import { useSyncExternalStore } from "react";
import { authSessionStorage, type AuthSessionStorage } from "../cloud/authSessionStorage";
import { translate } from "../i18n";

/** While the browser refuses to keep the sign-in, says that it ends with the app. */
export function SessionStorageNotice({ storage = authSessionStorage }: { storage?: AuthSessionStorage }) {
  const volatile = useSyncExternalStore(storage.subscribe, storage.isVolatile, storage.isVolatile);
  if (!volatile) return null;
  return (
    <p className="session-storage-notice" role="status" data-role="session-storage-notice">
      {translate(
        "L’accesso non può essere salvato su questo dispositivo perché lo spazio di archiviazione è esaurito: resta valido finché l’app è aperta, poi dovrai accedere di nuovo.",
      )}
    </p>
  );
}
