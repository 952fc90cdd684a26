import { renderToString } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { emptyProjectBundle } from "../model/bundle";
import { hydrateCatalogStores } from "./catalogDocument";
import { ProjectSnapshotProvider, useCableRoutes, useDrawings, useVlans, useZones } from "./hooks";
import { beginProjectHydration } from "./projectHydration";

function Names() {
  const names = [...useZones(), ...useVlans(), ...useCableRoutes(), ...useDrawings()].map((record) => String(record.name));
  return <>{names.join(",")}</>;
}

describe("list hooks", () => {
  it("read the live stores, or inside a print snapshot the snapshot's lists where the hook follows snapshots", () => {
    beginProjectHydration("proj-hooks");
    hydrateCatalogStores({
      zones: [{ id: "z", name: "live-zone" }],
      vlans: [
        { id: "v2", number: 2, name: "live-vlan-2", color: "" },
        { id: "v1", number: 1, name: "live-vlan-1", color: "" },
      ],
      deviceLayoutRoutes: [{ id: "r", name: "live-route" }],
      drawings: [{ id: "d", name: "live-drawing" }],
    });
    const snapshot = {
      ...emptyProjectBundle(),
      zones: [{ id: "z", name: "print-zone" }],
      deviceLayoutRoutes: [{ id: "r", drawingId: "d", name: "print-route", points: [] }],
      drawings: [{ id: "d", name: "print-drawing" }],
    };
    expect(renderToString(<Names />)).toBe("live-zone,live-vlan-1,live-vlan-2,live-route,live-drawing");
    expect(
      renderToString(
        <ProjectSnapshotProvider snapshot={snapshot}>
          <Names />
        </ProjectSnapshotProvider>,
      ),
    ).toBe("print-zone,live-route,print-drawing");
  });
});
