// Attaching a chosen file: refused above the size limit before anything is stored; the file goes
// to this project's attachment store, and only a stored file is recorded in the project.
import { putAttachmentBlob } from "../../../storage/attachments";
import { attachmentFields, attachmentSizeProblem, attachmentStoreFailure } from "../../../utils/commissioning/texts";

export interface AttachmentParent {
  type: "device" | "rack" | "zone" | "issue";
  id: string;
}

export interface AttachFileDeps {
  projectId: string | null;
  addAttachment(fields: Record<string, unknown>, by: unknown): string;
  actor: unknown;
  /** Keeps the file and answers its key; the attachment store unless a test gives another. */
  store?: (blob: Blob, projectId: string | null) => Promise<string>;
}

export type AttachResult = { ok: true; id: string } | { ok: false; message: string };

export async function addAttachmentFile(file: Blob & { name?: string }, parent: AttachmentParent, deps: AttachFileDeps): Promise<AttachResult> {
  const tooLarge = attachmentSizeProblem(file.size);
  if (tooLarge !== null) return { ok: false, message: tooLarge };
  let blobId: string;
  try {
    blobId = await (deps.store ?? putAttachmentBlob)(file, deps.projectId);
  } catch (error) {
    return { ok: false, message: attachmentStoreFailure(error) };
  }
  const id = deps.addAttachment({ parent: { type: parent.type, id: parent.id }, blobId, ...attachmentFields(file) }, deps.actor);
  return { ok: true, id };
}
