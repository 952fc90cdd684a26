// Stands in for App in the browser test of the "Testi" control (e2e/viewLabels.e2e.ts); the product
// never imports it. It stores the full-bundle fixture as a local project, opens it the way the frame
// does (read-only with ?readonly), and mounts the control in both forms: in a view toolbar (rack
// texts) and in a tool rail (device layout texts).
import { useEffect, useState } from "react";
import "../App/frame.css";
import { fullBundle } from "../model/fullBundle.fixture";
import type { ProjectBundle } from "../model/bundle";
import { ProjectProvider, useOpenProjectSaving, useProject } from "../provider/ProjectProvider";
import { usePersistenceState } from "../provider/useLocalSave";
import { ViewTextSettings } from "../components/ViewTextSettings/ViewTextSettings";
import { setLocalDataOwner } from "../storage/localDataOwner";
import { createProject, listProjects, loadProjectBundle } from "../storage/projectStore";
import { hydrateCatalogStores } from "../stores/catalogDocument";
import { beginProjectHydration } from "../stores/projectHydration";

declare global {
  interface Window {
    __zuntaViewLabelsProbe?: { typography(): unknown };
  }
}

// The rendered project's typography, as the test reads it.
let rendered: unknown;
window.__zuntaViewLabelsProbe = { typography: () => rendered };
setLocalDataOwner("user-e2e");
const readOnly = new URLSearchParams(location.search).has("readonly");

// Once per page load: a development build runs the opening effect twice.
let opening: Promise<{ id: string; bundle: ProjectBundle | null }> | null = null;
const openFixture = () => (opening ??= open());

async function open(): Promise<{ id: string; bundle: ProjectBundle | null }> {
  const [first] = await listProjects();
  const id = first?.id ?? (await createProject("Villa e2e", fullBundle()));
  const bundle = await loadProjectBundle(id);
  beginProjectHydration(id);
  hydrateCatalogStores(bundle);
  return { id, bundle };
}

function Probe({ projectId }: { projectId: string }) {
  useOpenProjectSaving(projectId, "Villa e2e");
  const { unsaved, saving } = usePersistenceState();
  const { typography } = useProject().titleBlock;
  useEffect(() => {
    rendered = typography;
  }, [typography]);
  return (
    <div style={{ display: "grid", gridTemplateColumns: "1fr auto", height: "100vh" }}>
      <main style={{ display: "flex", flexDirection: "column", minWidth: 0 }}>
        <header className="view-toolbar" data-testid="toolbar">
          <h1 className="view-title">Rack Layout</h1>
          <ViewTextSettings viewKey="rack" variant="toolbar" />
          <span className="view-project-name" data-testid="saved" data-saved={!unsaved && !saving}>
            Villa e2e
          </span>
        </header>
      </main>
      <aside data-testid="rail" style={{ display: "flex", flexDirection: "column", alignItems: "center", gap: 4, padding: "8px 4px", borderLeft: "1px solid var(--line)", overflow: "hidden" }}>
        <ViewTextSettings viewKey="deviceLayout" variant="rail" />
      </aside>
    </div>
  );
}

export function App() {
  const [opened, setOpened] = useState<{ id: string; bundle: ProjectBundle | null } | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => {
    openFixture().then(setOpened, (error: unknown) => setFailure(String(error)));
  }, []);
  if (failure) return <p data-testid="failure">{failure}</p>;
  if (!opened) return <p data-testid="opening">…</p>;
  return (
    <ProjectProvider key={opened.id} initialProject={opened.bundle ?? {}} initialCanEdit={!readOnly}>
      <Probe projectId={opened.id} />
    </ProjectProvider>
  );
}
