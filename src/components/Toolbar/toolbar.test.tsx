import { renderToString } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { ProjectProvider } from "../../provider/ProjectProvider";
import type { ViewId } from "../../goTo/views";
import { Toolbar } from "./Toolbar";

const render = (view: ViewId, canEdit = true) =>
  renderToString(
    <ProjectProvider initialProject={{ lifecycle: { state: "installation" } }} initialCanEdit={canEdit}>
      <Toolbar view={view} syncStatus={<span data-role="status-marker" />} exportMenu={<span data-role="menu-marker" />} />
    </ProjectProvider>,
  );

describe("the view toolbar", () => {
  it("shows the stage, the sync slot with its status, and undo and redo disabled with no history", () => {
    const html = render("schematic");
    expect(html).toContain('title="Fase del progetto (Overview / Cronologia)"');
    expect(html).toContain("Installazione");
    expect(html).toMatch(/<div id="toolbar-sync-slot"><span data-role="status-marker"><\/span><\/div>/);
    expect(html).toMatch(/<button type="button" data-role="undo" title="Annulla \(Ctrl\/Cmd\+Z\)" disabled="">/);
    expect(html).toMatch(/<button type="button" data-role="redo" title="Ripeti \(Ctrl\/Cmd\+Shift\+Z\)" disabled="">/);
  });

  it.each<[ViewId, boolean]>([
    ["schematic", true],
    ["cableList", true],
    ["field", false],
  ])("on %s offers the export menu: %s", (view, offered) => {
    expect(render(view).includes('data-role="menu-marker"')).toBe(offered);
  });
});
