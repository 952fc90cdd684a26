import { describe, expect, it } from "vitest";
import { CLIENT_ID_KEY, createClientIdentity } from "./clientIdentity";

describe("the client id", () => {
  it("is created once and kept in local storage", () => {
    const values = new Map<string, string>();
    const storage = { getItem: (k: string) => values.get(k) ?? null, setItem: (k: string, v: string) => void values.set(k, v) };
    let made = 0;
    const first = createClientIdentity(() => storage, () => `id-${++made}`);
    expect(first.getClientId()).toBe("id-1");
    expect(values.get(CLIENT_ID_KEY)).toBe("id-1");
    // Another page load reads it back.
    expect(createClientIdentity(() => storage, () => `id-${++made}`).getClientId()).toBe("id-1");
  });

  it("stays one per page load when storage fails, instead of one per call", () => {
    const failing = {
      getItem: () => {
        throw new Error("SecurityError");
      },
      setItem: () => {
        throw new Error("QuotaExceededError");
      },
    };
    let made = 0;
    const identity = createClientIdentity(() => failing, () => `id-${++made}`);
    expect([identity.getClientId(), identity.getClientId(), identity.getClientId()]).toEqual(["id-1", "id-1", "id-1"]);
    expect(createClientIdentity(() => null, () => "fresh").getClientId()).toBe("fresh");
  });
});
