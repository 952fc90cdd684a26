import { describe, expect, it } from "vitest";
import { randomUuid } from "./randomUuid";

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe("randomUuid", () => {
  it("takes the platform's UUID when it has one", () => {
    expect(randomUuid({ randomUUID: () => "11111111-2222-4333-8444-555555555555" })).toBe("11111111-2222-4333-8444-555555555555");
  });

  it.each([
    ["all bits set", 0xff, "ffffffff-ffff-4fff-bfff-ffffffffffff"],
    ["no bits set", 0x00, "00000000-0000-4000-8000-000000000000"],
  ])("sets version and variant over random bytes (%s)", (_case, byte, expected) => {
    expect(randomUuid({ getRandomValues: <T extends ArrayBufferView | null>(array: T) => ((array as unknown as Uint8Array).fill(byte), array) })).toBe(expected);
  });

  it("still answers a version-4 UUID without any crypto source", () => {
    const ids = new Set(Array.from({ length: 20 }, () => randomUuid({})));
    expect([...ids].every((id) => UUID_V4.test(id))).toBe(true);
    expect(ids.size).toBe(20);
  });
});
