import { describe, expect, it } from "vitest";
import { fnv1aHex, snapshotHash } from "./contentHash";

describe("snapshot hash", () => {
  it.each([
    ["the canonical text {}", "{}", "5465b825"],
    ["a character above U+00FF, by its whole code unit", '"€"', "a91f1a2b"],
    ["nothing", "", "811c9dc5"],
  ])("FNV-1a of %s", (_name, text, hash) => {
    expect(fnv1aHex(text)).toBe(hash);
  });

  it("is one hash for any key order and for keys whose value is undefined", () => {
    const a = snapshotHash({ b: [1, { y: 2, x: 1 }], a: "€" });
    expect(snapshotHash({ a: "€", b: [1, { x: 1, y: 2, z: undefined }], c: undefined })).toBe(a);
    expect(snapshotHash({ a: "€", b: [1, { x: 1, y: 3 }] })).not.toBe(a);
    expect(snapshotHash({})).toBe("5465b825");
  });
});
