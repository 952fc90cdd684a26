import { describe, expect, it } from "vitest";
import { imageAssetIds, normalizeLibraryImages, primaryImageAssetId, rearImageAnchors, stripLibraryImages } from "./deviceImages";

const FRONT = "aaaaaaaa-0000-4000-8000-000000000001";
const REAR = "bbbbbbbb-0000-4000-8000-000000000002";
const port = (portId: string, x = 0.5, y = 0.5) => ({ portId, x, y });

describe("product photo records", () => {
  it.each([
    ["an upper-case front id drops the front", { front: { assetId: FRONT.toUpperCase() }, rear: { assetId: REAR } }, { rear: { assetId: REAR } }],
    ["mapAspect 25 keeps the rear id, drops the aspect and every position", { rear: { assetId: REAR, mapAspect: 25, ports: [port("p1")] } }, { rear: { assetId: REAR } }],
    ["a duplicate port keeps the first", { rear: { assetId: REAR, mapAspect: 2, ports: [port("p1", 0.1), port("p1", 0.9)] } }, { rear: { assetId: REAR, mapAspect: 2, ports: [port("p1", 0.1)] } }],
    ["positions outside the photo and odd ids are dropped", { rear: { assetId: REAR, mapAspect: 1, ports: [port("a", 1.2), port("", 0.1), port("x".repeat(81)), { portId: 3, x: 0, y: 0 }, port("b", 0, 1)] } }, { rear: { assetId: REAR, mapAspect: 1, ports: [port("b", 0, 1)] } }],
    ["an empty port list is left out", { rear: { assetId: REAR, mapAspect: 1, ports: [] } }, { rear: { assetId: REAR, mapAspect: 1 } }],
    ["ports without an aspect are dropped", { rear: { assetId: REAR, ports: [port("p1")] } }, { rear: { assetId: REAR } }],
    ["neither slot is nothing", { front: { assetId: "nope" } }, undefined],
    ["an array is nothing", [{ assetId: FRONT }], undefined],
    ["text is nothing", "images", undefined],
  ])("%s", (_, value, expected) => {
    expect(normalizeLibraryImages(value)).toEqual(expected);
  });

  it("keeps at most 256 port positions", () => {
    const ports = Array.from({ length: 257 }, (_, i) => port(`p${i}`));
    const rear = normalizeLibraryImages({ rear: { assetId: REAR, mapAspect: 1.5, ports } })!.rear!;
    expect(rear.ports).toHaveLength(256);
    expect(rear.ports![255]!.portId).toBe("p255");
  });

  it("derives the asset ids, the primary one and the rear anchors of listed ports", () => {
    const images = { front: { assetId: FRONT }, rear: { assetId: REAR, mapAspect: 2, ports: [port("p1", 0.25, 0.75), port("p2")] } };
    expect(imageAssetIds(images)).toEqual([FRONT, REAR]);
    expect(primaryImageAssetId(images)).toBe(FRONT);
    expect(primaryImageAssetId({ rear: { assetId: REAR } })).toBe(REAR);
    expect(primaryImageAssetId(undefined)).toBeNull();
    const anchors = rearImageAnchors(images, ["p1", "p3"]);
    expect(anchors).toEqual({ assetId: REAR, aspect: 2, anchors: new Map([["p1", { x: 0.25, y: 0.75, aspect: 2 }]]) });
    expect(rearImageAnchors(images, ["p3"])).toBeNull();
    expect(rearImageAnchors({ rear: { assetId: REAR, mapAspect: 2 } }, ["p1"])).toBeNull();
  });

  it("strips the photos of an entry and of a history entry's snapshot, and leaves others as they are", () => {
    expect(stripLibraryImages({ name: "A", images: { front: { assetId: FRONT } } })).toEqual({ name: "A" });
    expect(stripLibraryImages({ id: "h", snapshot: { name: "A", images: {} } })).toEqual({ id: "h", snapshot: { name: "A" } });
    const plain = { name: "A" };
    expect(stripLibraryImages(plain)).toBe(plain);
  });
});
