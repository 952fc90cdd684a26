// A stored attachment file as an object URL while the component shows it.
import { useEffect, useState } from "react";
import { getAttachmentBlob } from "../../../storage/attachments";

export type StoredFile = { state: "loading" } | { state: "missing" } | { state: "ready"; url: string; blob: Blob };

export function useStoredFile(blobId: string, wanted = true): StoredFile {
  const [file, setFile] = useState<{ blobId: string; value: StoredFile } | null>(null);
  useEffect(() => {
    if (!wanted) return undefined;
    let live = true;
    let url: string | null = null;
    void getAttachmentBlob(blobId).then((blob) => {
      if (!live) return;
      if (!blob) {
        setFile({ blobId, value: { state: "missing" } });
        return;
      }
      url = URL.createObjectURL(blob);
      setFile({ blobId, value: { state: "ready", url, blob } });
    });
    return () => {
      live = false;
      if (url !== null) URL.revokeObjectURL(url);
    };
  }, [blobId, wanted]);
  return file !== null && file.blobId === blobId ? file.value : { state: "loading" };
}
