import { renderToString } from "react-dom/server";
import { describe, expect, it } from "vitest";
import type { Connection } from "../../model/records";
import { block, blockType, cable, type Block } from "../../router/schematic.fixture";
import { useCableLayout } from "./useCableLayout";

function Routes({ devices, connections }: { devices: Block[] | null; connections: Connection[] }) {
  const { exact, partial, pending } = useCableLayout(devices, connections, blockType, { workers: null });
  return <>{JSON.stringify({ exact: exact?.map((route) => route.d) ?? null, partial: partial.length, pending })}</>;
}

describe("useCableLayout", () => {
  it("gives a small schematic's routes in the first render, and nothing while a drag is under way", () => {
    const devices = [block("a", 0, 0, 100, 100, { p: ["right", 0.5] }), block("b", 300, 0, 100, 100, { p: ["left", 0.5] })];
    const connections = [cable("a.p", "b.p")];
    expect(renderToString(<Routes devices={devices} connections={connections} />)).toBe(
      JSON.stringify({ exact: ["M 100 50 L 300 50"], partial: 0, pending: null }).replaceAll('"', "&quot;"),
    );
    expect(renderToString(<Routes devices={null} connections={connections} />)).toBe(
      JSON.stringify({ exact: null, partial: 0, pending: null }).replaceAll('"', "&quot;"),
    );
  });
});
