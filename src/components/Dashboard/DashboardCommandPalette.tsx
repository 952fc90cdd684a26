// The dashboard palette: finds projects on this device and in the cloud, organisations, clients and
// sections. The dashboard shell mounts it and passes its lists and handlers; opening a project and
// downloading a cloud one go through the shell's handlers (with its unsaved-editor check).
import { useCallback, useEffect, useMemo, useState } from "react";
import { listClients as listClientsFromCloud } from "../../cloud/clients";
import { translate } from "../../i18n";
import type { Client } from "../../organizations/clients";
import { toggleFavoriteProject, updateNavigationPrefs } from "../../storage/navigationPrefs";
import type { ProjectMeta } from "../../storage/projectStore";
import { useNavigationPrefs } from "../../storage/useNavigationPrefs";
import { askGroup, type OpenAssistant } from "../CommandPalette/askGroup";
import { CommandPalette } from "../CommandPalette/CommandPalette";
import { dashboardPaletteGroups, loadOrganizationClients, type ClientsState, type PaletteOrganization } from "./dashboardPaletteGroups";
import { cloudRowsWithoutLocalCopy, type CloudRow, type DashboardSection } from "./dashboardRules";

export interface DashboardCommandPaletteProps {
  open: boolean;
  onClose(): void;
  localProjects: readonly ProjectMeta[];
  /** Every cloud project of the account; those with a local copy linked for the user are left out. */
  cloudProjects: readonly CloudRow[];
  userId: string | null;
  organizations: readonly PaletteOrganization[];
  allowedSections: ReadonlySet<string>;
  onOpenLocal(projectId: string): void;
  onDownloadCloud(row: CloudRow): void;
  onSection(section: DashboardSection): void;
  openAssistant?: OpenAssistant;
  /** The backend's client list of an organisation (tests pass a fake). */
  listClients?: (organizationId: string) => Promise<readonly Client[]>;
}

/** The clients of the given organisations, loaded once per set of organisations while asked for. */
function useOrganizationClients(organizations: readonly PaletteOrganization[], wanted: boolean, listClients: DashboardCommandPaletteProps["listClients"]): ClientsState {
  const key = organizations.map((organization) => organization.id).join("\u0000");
  const [loaded, setLoaded] = useState<{ key: string; state: ClientsState } | null>(null);
  const current = loaded?.key === key ? loaded.state : null;
  useEffect(() => {
    if (!wanted || current !== null || organizations.length === 0) return undefined;
    let live = true;
    void loadOrganizationClients(organizations, listClients ?? listClientsFromCloud).then((state) => {
      if (live) setLoaded({ key, state });
    });
    return () => {
      live = false;
    };
  }, [wanted, current, key, organizations, listClients]);
  return current ?? { status: "loading" };
}

export function DashboardCommandPalette(props: DashboardCommandPaletteProps) {
  const { open, onClose, localProjects, cloudProjects, userId, organizations, allowedSections, onOpenLocal, onDownloadCloud, onSection, openAssistant } = props;
  const prefs = useNavigationPrefs();
  const clients = useOrganizationClients(organizations, open, props.listClients);
  const cloudOnly = useMemo(() => cloudRowsWithoutLocalCopy(cloudProjects, localProjects, userId), [cloudProjects, localProjects, userId]);

  const getGroups = useCallback(
    (query: string) =>
      dashboardPaletteGroups({
        query,
        localProjects,
        cloudProjects: cloudOnly,
        organizations,
        clients,
        favoriteProjects: prefs.favoriteProjects,
        recentProjects: prefs.recentProjects,
        allowedSections,
        extraGroups: askGroup(query, openAssistant),
        actions: {
          openLocal: onOpenLocal,
          downloadCloud: onDownloadCloud,
          goToSection: onSection,
          toggleFavoriteProject: (id) => void updateNavigationPrefs((was) => toggleFavoriteProject(was, id)),
        },
      }),
    [localProjects, cloudOnly, organizations, clients, prefs, allowedSections, openAssistant, onOpenLocal, onDownloadCloud, onSection],
  );

  return <CommandPalette open={open} onClose={onClose} getGroups={getGroups} placeholder={translate("Progetto, organizzazione, cliente, sezione…")} />;
}
