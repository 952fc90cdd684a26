import { renderToString } from "react-dom/server";
import { afterEach, describe, expect, it } from "vitest";
import { getDeviceType, setProjectDeviceTypeFallbackRegistry } from "../library/deviceLibrary";
import { emptyProjectBundle } from "../model/bundle";
import { sampleBundle } from "../project/project.fixture";
import { ProjectSnapshotProvider } from "../stores/hooks";
import { presentProjectState, ProjectProvider, useOptionalProject, useProject } from "./ProjectProvider";

function Probe() {
  const project = useProject();
  const rights = [project.canEdit, project.accessRole, project.canPropose, project.can("edit"), project.can("lifecycle.change")].join(",");
  return <>{`${project.devices.map((device) => device.label).join(",")}|${project.isPortOccupied("cam1", "lan")}|${typeof project.addDevice}|${rights}`}</>;
}

afterEach(() => setProjectDeviceTypeFallbackRegistry(null));

describe("useProject", () => {
  it("throws outside a provider, where useOptionalProject answers null", () => {
    function Optional() {
      return <>{useOptionalProject() === null ? "null" : "a project"}</>;
    }
    expect(renderToString(<Optional />)).toBe("null");
    expect(() => renderToString(<Probe />)).toThrow("useProject must be used within a ProjectProvider");
  });

  it.each([
    ["an owner by default", {}, "true,owner,false,true,true"],
    ["an editor", { initialAccessRole: "editor" }, "true,editor,false,true,false"],
    ["a technician, who proposes", { initialAccessRole: "technician" }, "true,technician,true,false,false"],
    ["a user without the edit right", { initialCanEdit: false }, "false,owner,false,false,true"],
  ])("answers the opened project with its action creators for %s", (_name, props, rights) => {
    expect(renderToString(<ProjectProvider initialProject={sampleBundle()} {...props}><Probe /></ProjectProvider>)).toBe(
      `Switch,Cam 1,Cam 2,Kit — A,Kit — B|true|function|${rights}`,
    );
  });

  it("starts an empty project when none is given", () => {
    expect(renderToString(<ProjectProvider><Probe /></ProjectProvider>)).toBe("|false|function|true,owner,false,true,true");
  });

  it("answers a print snapshot instead of the live project, with the port test and no action creators", () => {
    const snapshot = { ...emptyProjectBundle(), devices: [sampleBundle().devices[1]!], connections: [] };
    function Printed() {
      const project = useProject();
      return <>{`${project.devices.map((device) => device.label).join(",")}|${project.isPortOccupied("cam1", "lan")}|${typeof project.addDevice}`}</>;
    }
    const printed = (
      <ProjectSnapshotProvider snapshot={snapshot}>
        <Printed />
      </ProjectSnapshotProvider>
    );
    expect(renderToString(printed)).toBe("Cam 1|false|undefined");
    expect(renderToString(<ProjectProvider initialProject={sampleBundle()}>{printed}</ProjectProvider>)).toBe("Cam 1|false|undefined");
  });

  it("installs the project's type snapshots before its views render, and keeps its state for readers outside React", () => {
    const project = { ...sampleBundle(), deviceTypeFallbacks: [{ id: "kit-type", name: "Kit da parete", ports: [] }] };
    function TypeName() {
      const { kitInstances } = useProject();
      return <>{getDeviceType(kitInstances[0]!.productTypeId).name}</>;
    }
    expect(renderToString(<ProjectProvider initialProject={project}><TypeName /></ProjectProvider>)).toBe("Kit da parete");
    expect(presentProjectState()?.deviceTypeFallbacks).toEqual(project.deviceTypeFallbacks);
  });
});
