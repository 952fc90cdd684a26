import type { ReactNode } from "react";
import { renderToString } from "react-dom/server";
import { describe, expect, it } from "vitest";
import type { ViewId } from "../../goTo/views";
import { ProjectProvider } from "../../provider/ProjectProvider";
import { GoToRow } from "./GoToRow";
import { stubNavigation, WithNavigation } from "./navigation.fixture";

const project = {
  devices: [
    { id: "sw", typeId: "t", label: "Switch", x: 0, y: 0, layoutDrawingId: "dr1" },
    { id: "loose", typeId: "t", label: "Loose", x: 0, y: 0, onSchematic: false },
  ],
  networkInterfaces: [{ id: "i1", deviceId: "sw", name: "Mgmt", mode: "dhcp" }],
};

const render = (row: ReactNode, view: ViewId = "overview") =>
  renderToString(
    <ProjectProvider initialProject={project}>
      <WithNavigation navigation={stubNavigation(view)}>{row}</WithNavigation>
    </ProjectProvider>,
  );

const buttons = (html: string) => [...html.matchAll(/data-goto-view="([^"]+)"[^>]*>([^<]+)</g)].map((match) => `${match[1]}=${match[2]}`);

describe("the go-to row", () => {
  it("names each view that shows the device, leaving out the one it is shown in", () => {
    const html = render(<GoToRow target={{ type: "device", id: "sw" }} currentView="schematic" />);
    expect(html).toContain("Vai a");
    expect(buttons(html)).toEqual(["deviceLayout=Device Layout", "network=Network / IP Plan", "field=Scheda"]);
  });

  it("takes the workspace's view when none is given", () => {
    expect(buttons(render(<GoToRow target={{ type: "device", id: "sw" }} />, "field"))).toEqual([
      "schematic=System Schematic",
      "deviceLayout=Device Layout",
      "network=Network / IP Plan",
    ]);
  });

  it("shows nothing for a device that is gone, or with no other view to go to", () => {
    expect(render(<GoToRow target={{ type: "device", id: "gone" }} />)).not.toContain("goto-row");
    expect(render(<GoToRow target={{ type: "device", id: "loose" }} currentView="field" />)).not.toContain("goto-row");
  });
});
