import { afterEach, describe, expect, it, vi } from "vitest";
import { connectFakeBackend, jsonResponse } from "../cloud/testing/fakeBackend";
import { buildCodeIndex, CODE_PAGE, loadOrganizationCodeIndex, readOrganizationCodes, type ReadCodePage } from "./organizationCodes";

afterEach(() => vi.unstubAllGlobals());

const row = (index: number, kind = "custom_device") => ({ entry_kind: kind, entry_id: `t-${index}`, part_number: `P-${index}`, name: `N ${index}` });

describe("the organisation's product codes", () => {
  it("asks for two data fields, by kind and id, in pages of 1,000, and drops entries without a part number", async () => {
    const { requests } = connectFakeBackend((request) => {
      const offset = Number(request.url.searchParams.get("offset") ?? 0);
      if (offset >= 2_000) return [row(9_999), { entry_kind: "custom_device", entry_id: "t-none", part_number: null, name: "x" }];
      return Array.from({ length: CODE_PAGE }, (_, index) => row(offset + index));
    });
    const index = await loadOrganizationCodeIndex("o-1");
    expect(index.size).toBe(2_001);
    expect(index.get("p-5")).toEqual({ typeId: "t-5", name: "N 5" });
    const first = requests[0]!.url.searchParams;
    expect(first.get("select")).toBe("entry_kind,entry_id,part_number:data->>partNumber,name:data->>name");
    expect(first.get("scope_key")).toBe("eq.org:o-1");
    expect(first.get("order")).toBe("entry_kind.asc,entry_id.asc");
    expect(requests).toHaveLength(3);
  });

  it("reads the whole data when the narrow selection is refused", async () => {
    connectFakeBackend((request) =>
      request.url.searchParams.get("select")!.includes("->>")
        ? jsonResponse({ code: "PGRST100", message: "failed to parse select parameter", details: null, hint: null }, 400)
        : [{ entry_kind: "device_type_override", entry_id: "b-1", data: { partNumber: " X-1 ", name: "Nome" } }, { entry_kind: "custom_device", entry_id: "c-1", data: {} }],
    );
    expect([...(await loadOrganizationCodeIndex("o-1"))]).toEqual([["x-1", { typeId: "b-1", name: "Nome" }]]);
  });

  it("stops past fifty pages with its message", async () => {
    const full: ReadCodePage = async (_narrow, from) => ({ data: Array.from({ length: CODE_PAGE }, (_, index) => row(from + index)), error: null });
    await expect(readOrganizationCodes(full)).rejects.toThrow(/^Catalogo dell'organizzazione troppo grande per essere letto \(oltre 50[.,]?000 voci\)\.$/);
    const exactly: ReadCodePage = async (_narrow, from) => ({ data: from >= 50 * CODE_PAGE ? [] : [row(from)].concat(Array.from({ length: CODE_PAGE - 1 }, (_, i) => row(from + i + 1))), error: null });
    expect(await readOrganizationCodes(exactly)).toHaveLength(50 * CODE_PAGE);
  });

  it("lets an override win over a custom device with the same code", () => {
    const index = buildCodeIndex([
      { kind: "custom_device", id: "c", partNumber: "AB", name: "custom" },
      { kind: "device_type_override", id: "o", partNumber: "ab", name: "override" },
      { kind: "custom_device", id: "c2", partNumber: "Ab", name: "later custom" },
    ]);
    expect(index.get("ab")).toEqual({ typeId: "o", name: "override" });
  });
});
