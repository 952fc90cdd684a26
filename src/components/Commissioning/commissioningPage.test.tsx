import { renderToString } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { ProjectProvider } from "../../provider/ProjectProvider";
import { ConfirmProvider } from "../ConfirmProvider";
import { stubNavigation, WithNavigation } from "../GoTo/navigation.fixture";
import { CommissioningPage } from "./CommissioningPage";

const render = (project: unknown) =>
  renderToString(
    <ConfirmProvider>
      <ProjectProvider initialProject={project}>
        <WithNavigation navigation={stubNavigation("commissioning")}>
          <CommissioningPage />
        </WithNavigation>
      </ProjectProvider>
    </ConfirmProvider>,
  );

const text = (html: string) => html.replace(/<!-- -->/g, "").replace(/<[^>]+>/g, "|");

describe("the commissioning view", () => {
  it("has nothing to commission in an empty project", () => {
    const html = text(render({}));
    expect(html).toContain("|0/0| commissionati · 0%");
    expect(html).toContain("Niente da commissionare in questo ambito.");
    expect(html).not.toContain("Controlli commissioning");
  });

  it("lists the work of the project, failed before the rest, and the checks' summary", () => {
    const html = text(
      render({
        devices: [
          { id: "a", typeId: "t", label: "Amplificatore", x: 0, y: 0, commissioning: { install: "done", power: "", config: "", verify: "fail" } },
          { id: "b", typeId: "t", label: "Bridge", x: 0, y: 0, commissioningStatus: "passed", commissioning: { install: "done", power: "", config: "", verify: "" } },
        ],
      }),
    );
    expect(html).toContain("|1/2| commissionato · 50%");
    expect(html).toContain("Da fare (1)");
    expect(html).toMatch(/Amplificatore\|.*Manca: Alimentazione, Configurazione, Verifica funzionale\|.*Fallito/);
    expect(html).toContain("▸ Controlli commissioning (intero progetto): 0 errori · 1 avviso · 0 info");
  });
});
