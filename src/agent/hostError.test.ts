import { describe, expect, it } from "vitest";
import { AGENT_LIMITS, agentLimits } from "./limits";
import { HOST_ERROR_MESSAGES, HostError, toHostError } from "./hostError";

describe("HostError", () => {
  it.each(Object.entries(HOST_ERROR_MESSAGES))("%s carries its fixed text", (code, text) => {
    const error = new HostError(code);
    expect(error).toMatchObject({ name: "HostError", code, message: `[${code}] ${text}` });
  });

  it("turns an unknown code, and anything thrown that is not a HostError, into internal without its text", () => {
    expect(new HostError("proj-secret-id")).toMatchObject({ code: "internal", message: "[internal] Internal error." });
    const mapped = toHostError(new Error("project Villa Rossi not found"));
    expect(mapped.message).toBe("[internal] Internal error.");
    const original = new HostError("too_large");
    expect(toHostError(original)).toBe(original);
    expect(Object.isFrozen(HOST_ERROR_MESSAGES)).toBe(true);
  });
});

describe("agentLimits", () => {
  it("answers a frozen copy with the given keys replaced and leaves the table alone", () => {
    const limits = agentLimits({ pageMax: 10, notALimit: 1 } as never);
    expect(limits.pageMax).toBe(10);
    expect(limits).not.toHaveProperty("notALimit");
    expect(Object.isFrozen(limits) && Object.isFrozen(AGENT_LIMITS)).toBe(true);
    expect(AGENT_LIMITS.pageMax).toBe(500);
  });
});
