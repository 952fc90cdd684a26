import { describe, expect, it, vi } from "vitest";
import type { LibraryImages } from "../library/deviceImages";
import { libraryImagesEditor, uploadLibraryImage } from "./imagesEditor";

const A = "aaaaaaaa-0000-4000-8000-000000000001";
const B = "bbbbbbbb-0000-4000-8000-000000000002";

function typeWith(images: unknown) {
  const type: { images?: unknown } = { images };
  const writes: (LibraryImages | undefined)[] = [];
  const editor = libraryImagesEditor(
    () => type.images,
    (next) => {
      writes.push(next);
      type.images = next;
    },
  );
  return { type, writes, editor };
}

describe("editing a type's photos", () => {
  it("writes the normalised record, and nothing when nothing changed", () => {
    const { type, writes, editor } = typeWith({ front: { assetId: A }, rear: { assetId: B, mapAspect: 2, ports: [{ portId: "p1", x: 0.1, y: 0.2 }] } });
    editor.setRearPorts([{ portId: "p1", x: 0.1, y: 0.2 }]);
    expect(writes).toEqual([]);
    editor.setRearPorts([]);
    expect(type.images).toEqual({ front: { assetId: A }, rear: { assetId: B, mapAspect: 2 } });
    editor.remove("front");
    editor.remove("front");
    editor.setSlot("rear", { assetId: "NOT-AN-ID" });
    expect(writes).toEqual([{ front: { assetId: A }, rear: { assetId: B, mapAspect: 2 } }, { rear: { assetId: B, mapAspect: 2 } }, undefined]);
  });

  it("places ports only on a rear photo", () => {
    const { writes, editor } = typeWith({ front: { assetId: A } });
    editor.setRearPorts([{ portId: "p1", x: 0.5, y: 0.5 }]);
    expect(writes).toEqual([]);
  });
});

describe("uploading into a slot", () => {
  const prepared = new Blob(["prepared"]);

  it("sets the front id, and the rear id with its aspect replacing earlier positions", async () => {
    const { type, editor } = typeWith({ rear: { assetId: A, mapAspect: 1, ports: [{ portId: "p1", x: 0.5, y: 0.5 }] } });
    const target = { owner: () => "u1", scope: () => "acct:u1" };
    const upload = vi.fn(async () => ({ assetId: B, widthPx: 300, heightPx: 200 }));
    expect(await uploadLibraryImage("rear", new Blob(["raw"]), target, async () => prepared, upload, editor)).toBe("applied");
    expect(upload).toHaveBeenCalledWith("acct:u1", prepared);
    expect(type.images).toEqual({ rear: { assetId: B, mapAspect: 1.5 } });
    await uploadLibraryImage("front", new Blob(["raw"]), target, async () => prepared, upload, editor);
    expect(type.images).toEqual({ front: { assetId: B }, rear: { assetId: B, mapAspect: 1.5 } });
  });

  it.each([
    ["while preparing", "prepare"],
    ["while uploading", "upload"],
  ])("is stale and writes nothing when the library changes %s", async (_, step) => {
    const { writes, editor } = typeWith(undefined);
    let scope = "acct:u1";
    const switchTo = () => (scope = "org:o2");
    const result = await uploadLibraryImage(
      "front",
      new Blob(["raw"]),
      { owner: () => "u1", scope: () => scope },
      async () => (step === "prepare" && switchTo(), prepared),
      async () => (step === "upload" && switchTo(), { assetId: A, widthPx: 1, heightPx: 1 }),
      editor,
    );
    expect(result).toBe("stale");
    expect(writes).toEqual([]);
  });
});
