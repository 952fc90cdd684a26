// Stands in for App in the browser test of the project provider (e2e/provider.e2e.ts); the product
// never imports it. It signs in a fixed local owner, opens the owner's first project (creating one
// when there is none) the way the frame opens projects, and mounts the provider with local saving.
import { useEffect, useState } from "react";
import { committedProject } from "../agent/committedProject";
import { editorRegistry } from "../agent/editorRegistry";
import type { ProjectBundle } from "../model/bundle";
import { presentProjectState, ProjectProvider, useOpenProjectSaving, useProject } from "../provider/ProjectProvider";
import { useLocalSaveError, usePersistenceState } from "../provider/useLocalSave";
import { setLocalDataOwner } from "../storage/localDataOwner";
import { createProject, listProjects, loadProjectBundle } from "../storage/projectStore";
import { hydrateCatalogStores } from "../stores/catalogDocument";
import { useZones } from "../stores/hooks";
import { beginProjectHydration, currentHydration } from "../stores/projectHydration";
import { addZone } from "../stores/zoneStore";

declare global {
  interface Window {
    __zuntaProjectProbe?: {
      editorRegistry: typeof editorRegistry;
      committedProject: typeof committedProject;
      currentHydration: typeof currentHydration;
      presentProjectState: typeof presentProjectState;
    };
  }
}

window.__zuntaProjectProbe = { editorRegistry, committedProject, currentHydration, presentProjectState };
setLocalDataOwner(new URLSearchParams(location.search).get("owner") ?? "user-e2e");

// Once per page load: a development build runs the opening effect twice.
let opening: Promise<{ id: string; bundle: ProjectBundle | null }> | null = null;
const openFirstProject = () => (opening ??= openProject());

async function openProject(): Promise<{ id: string; bundle: ProjectBundle | null }> {
  const [first] = await listProjects();
  const id = first?.id ?? (await createProject("Prova e2e"));
  const bundle = await loadProjectBundle(id);
  beginProjectHydration(id);
  hydrateCatalogStores(bundle);
  return { id, bundle };
}

function Editor({ projectId }: { projectId: string }) {
  useOpenProjectSaving(projectId, "Prova e2e");
  const project = useProject();
  const zones = useZones();
  const persistence = usePersistenceState();
  const error = useLocalSaveError();
  return (
    <main>
      <p data-testid="devices">{project.devices.map((device) => device.label).join(",")}</p>
      <p data-testid="zones">{zones.map((zone) => zone.name).join(",")}</p>
      <p data-testid="save-state">{JSON.stringify({ ...persistence, error: error?.message ?? null })}</p>
      <button type="button" data-testid="add-device" onClick={() => project.addDevice("switch-24p", 100, 100)}>
        add device
      </button>
      <button type="button" data-testid="add-zone" onClick={() => addZone(`Zona ${zones.length + 1}`)}>
        add zone
      </button>
      <button type="button" data-testid="undo" disabled={!project.canUndo} onClick={project.undo}>
        undo
      </button>
    </main>
  );
}

export function App() {
  const [open, setOpen] = useState<{ id: string; bundle: ProjectBundle | null } | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => {
    openFirstProject().then(setOpen, (error: unknown) => setFailure(String(error)));
  }, []);
  if (failure) return <p data-testid="failure">{failure}</p>;
  if (!open) return <p data-testid="opening">…</p>;
  return (
    <ProjectProvider key={open.id} initialProject={open.bundle ?? {}}>
      <Editor projectId={open.id} />
    </ProjectProvider>
  );
}
