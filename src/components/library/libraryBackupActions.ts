// The library backup's two actions over the page's user library, product photos, file bridge and
// dialogs. The steps themselves are src/library/libraryBackup.ts.
import type { BackupActions } from "../../library/libraryBackup";
import { getLibraryImageStore } from "../../librarySync/libraryImageStore";
import { libraryStatus, userLibrary } from "../../librarySync/userLibrary";
import { saveFileAs } from "../../platform/fileBridge";
import { getLibraryKvStore } from "../../storage/libraryCache";
import { getLocalDataOwner } from "../../storage/localDataOwner";

export function pageBackupActions(dialogs: { say(text: string): Promise<void>; confirm(text: string): Promise<boolean> }): BackupActions {
  const photos = getLibraryImageStore();
  return {
    library: {
      list: (kind) => userLibrary.list(kind),
      get: (kind, id) => userLibrary.get(kind, id),
      scope: () => userLibrary.getScope(),
      owner: () => getLocalDataOwner(),
      isKnownDeleted: (kind, id, data, scope) => userLibrary.isKnownDeleted(kind, id, data, scope),
      putMany: (items) => userLibrary.putMany(items),
    },
    photos: {
      read: (scope, assetId) => photos.getBlob(scope, assetId),
      upload: (scope, file) => photos.upload(scope, file),
    },
    say: dialogs.say,
    confirm: dialogs.confirm,
    save: (blob, name) => saveFileAs(blob, name, { extensions: ["json"] }),
    whenStored: async () => {
      await getLibraryKvStore()?.whenIdle();
    },
    storeError: () => libraryStatus().persistError,
    reload: () => window.location.reload(),
  };
}
