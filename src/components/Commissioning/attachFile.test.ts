import { describe, expect, it, vi } from "vitest";
import { addAttachmentFile } from "./Attachments/addAttachmentFile";
import { submitNewIssue, type IssueDraft } from "./Issues/newIssue";

// A file of any claimed size without holding its bytes.
const file = (size: number, name = "foto.png", type = "image/png") =>
  Object.defineProperties(new Blob([], { type }), { size: { value: size }, name: { value: name } }) as Blob & { name: string };

const deps = (store: (blob: Blob) => Promise<string>) => ({
  deps: { projectId: "p1", addAttachment: vi.fn((_fields: Record<string, unknown>, _by: unknown) => "att-1"), actor: { id: "u1", name: "Ada" }, store: vi.fn(store) },
});

describe("attaching a file", () => {
  it("refuses a 30 MB photo before anything is stored", async () => {
    const { deps: given } = deps(() => Promise.resolve("blob-1"));
    const result = await addAttachmentFile(file(31_457_280), { type: "device", id: "d1" }, given);
    expect(result).toEqual({ ok: false, message: expect.stringMatching(/^File troppo grande \(30[.,]0 MB\): massimo 25[.,]0 MB\.$/) as unknown });
    expect(given.store).not.toHaveBeenCalled();
    expect(given.addAttachment).not.toHaveBeenCalled();
  });

  it.each([
    ["the quota", new DOMException("full", "QuotaExceededError"), "Spazio di archiviazione del browser esaurito."],
    ["anything else", new Error("closed"), "Impossibile salvare il file su questo dispositivo."],
  ])("records nothing when %s stops the store", async (_, error, message) => {
    const { deps: given } = deps(() => Promise.reject(error));
    expect(await addAttachmentFile(file(100), { type: "device", id: "d1" }, given)).toEqual({ ok: false, message });
    expect(given.addAttachment).not.toHaveBeenCalled();
  });

  it("records a stored file under its parent with the actor, a nameless one as foto", async () => {
    const { deps: given } = deps(() => Promise.resolve("blob-9"));
    expect(await addAttachmentFile(file(100, ""), { type: "issue", id: "i1" }, given)).toEqual({ ok: true, id: "att-1" });
    expect(given.store).toHaveBeenCalledWith(expect.any(Blob), "p1");
    expect(given.addAttachment).toHaveBeenCalledWith({ parent: { type: "issue", id: "i1" }, blobId: "blob-9", name: "foto", mimeType: "image/png", size: 100 }, { id: "u1", name: "Ada" });
  });
});

describe("creating an issue with a photo", () => {
  const draft: IssueDraft = { title: " Cavo tagliato ", priority: "high", description: "", assignee: "Squadra A", links: [{ type: "connection", id: "c1" }] };

  it("asks for a title before making anything", async () => {
    const addIssue = vi.fn(() => "issue-1");
    const outcome = await submitNewIssue({ ...draft, title: "  " }, null, null, { addIssue, attachPhoto: vi.fn(), actor: null });
    expect(outcome).toEqual({ issueId: null, error: "Il titolo è obbligatorio." });
    expect(addIssue).not.toHaveBeenCalled();
  });

  it("keeps the issue when the photo fails and retries only the photo on it", async () => {
    const addIssue = vi.fn(() => "issue-1");
    const attachPhoto = vi.fn().mockResolvedValueOnce({ ok: false, message: "Spazio di archiviazione del browser esaurito." }).mockResolvedValueOnce({ ok: true, id: "att-1" });
    const photo = file(100);
    const first = await submitNewIssue(draft, photo, null, { addIssue, attachPhoto, actor: null });
    expect(first).toEqual({ issueId: "issue-1", error: "Issue creata, ma la foto non è stata salvata: Spazio di archiviazione del browser esaurito." });
    expect(addIssue).toHaveBeenCalledWith({ title: "Cavo tagliato", priority: "high", description: "", assignee: "Squadra A", links: [{ type: "connection", id: "c1" }] }, null);
    const again = await submitNewIssue(draft, photo, first.issueId, { addIssue, attachPhoto, actor: null });
    expect(again).toEqual({ issueId: "issue-1", error: null });
    expect(addIssue).toHaveBeenCalledTimes(1);
    expect(attachPhoto).toHaveBeenLastCalledWith(photo, "issue-1");
  });
});
