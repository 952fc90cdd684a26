// The project palette: finds objects of the open project and takes the user to the views that show
// them. The project is read once per opening; favourites and recents are the account's navigation
// preferences for this project.
import { useCallback, useState } from "react";
import { translate } from "../../i18n";
import { useProject } from "../../provider/ProjectProvider";
import { addRecentObject, forgetObject, toggleFavoriteObject, updateNavigationPrefs, type NavigationObjectRef } from "../../storage/navigationPrefs";
import { useNavigationPrefs } from "../../storage/useNavigationPrefs";
import { useRacks, useVlanList, useZones } from "../../stores/hooks";
import type { DeviceListKey } from "../../utils/specialQueries";
import { askGroup, type OpenAssistant } from "../CommandPalette/askGroup";
import { CommandPalette } from "../CommandPalette/CommandPalette";
import { useWorkspaceNavigation } from "../GoTo/navigationContext";
import { PHONE_QUERY, useMediaQuery } from "../useMediaQuery";
import { projectPaletteData, projectPaletteGroups, type ProjectPaletteActions } from "./projectPaletteGroups";

export interface ProjectCommandPaletteProps {
  open: boolean;
  onClose(): void;
  projectId: string;
  /** Opens the help assistant; without it "Chiedi a Zunta" is not offered. */
  openAssistant?: OpenAssistant;
}

export function ProjectCommandPalette({ open, ...props }: ProjectCommandPaletteProps) {
  return open ? <ProjectPaletteWindow {...props} /> : null;
}

const NO_REFERENCES: readonly NavigationObjectRef[] = [];

function ProjectPaletteWindow({ onClose, projectId, openAssistant }: Omit<ProjectCommandPaletteProps, "open">) {
  const project = useProject();
  const racks = useRacks();
  const zones = useZones();
  const vlans = useVlanList();
  const navigation = useWorkspaceNavigation();
  const phone = useMediaQuery(PHONE_QUERY);
  const prefs = useNavigationPrefs();
  // Read at opening: the rows describe the project as it was when the window opened.
  const [data] = useState(() =>
    projectPaletteData(
      {
        devices: project.devices,
        connections: project.connections,
        kitInstances: project.kitInstances,
        issues: project.issues,
        racks,
        zones,
        networkInterfaces: project.networkInterfaces,
        subnets: project.subnets,
        vlans,
        revisions: project.revisions,
        lifecycle: project.lifecycle,
      },
      project.zoneFilter,
    ),
  );
  const [enteredList, setEnteredList] = useState<DeviceListKey | null>(null);
  const { reveal, openView } = navigation;

  const getGroups = useCallback(
    (query: string) => {
      const actions: ProjectPaletteActions = {
        reveal,
        openView,
        recordRecent: (reference) => void updateNavigationPrefs((was) => addRecentObject(was, projectId, reference)),
        toggleFavorite: (reference) => void updateNavigationPrefs((was) => toggleFavoriteObject(was, projectId, reference)),
        forget: (reference) => void updateNavigationPrefs((was) => forgetObject(was, projectId, reference)),
        enterList: setEnteredList,
      };
      return projectPaletteGroups({
        query,
        data,
        phone,
        favorites: prefs.favoriteObjects[projectId] ?? NO_REFERENCES,
        recents: prefs.recentObjects[projectId] ?? NO_REFERENCES,
        enteredList,
        extraGroups: askGroup(query, openAssistant),
        actions,
      });
    },
    [data, phone, prefs, projectId, enteredList, openAssistant, reveal, openView],
  );

  return (
    <CommandPalette
      open
      onClose={onClose}
      getGroups={getGroups}
      placeholder={translate("Dispositivo, codice, cavo, rack, zona, #issue, IP, MAC, hostname, VLAN, comando…")}
    />
  );
}
