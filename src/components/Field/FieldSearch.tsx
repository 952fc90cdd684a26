// "Cerca nel progetto": the project search index (built once per project change) ranked for the
// query, grouped by type.
import { useState } from "react";
import { translate } from "../../i18n";
import type { Rack, Vlan, Zone } from "../../model/catalogRecords";
import type { Lifecycle } from "../../model/lifecycle";
import type { Connection, Device, IssueRecord, NetworkInterfaceRecord, RevisionRecord, SubnetRecord } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { useRacks, useVlanList, useZones } from "../../stores/hooks";
import { buildSearchIndex, FIELD_SEARCH_LIMIT, searchProject, type SearchEntry, type SearchType } from "../../utils/projectSearch";
import { lastByIdentity } from "../Commissioning/lastByIdentity";
import { useWorkspaceNavigation } from "../GoTo/navigationContext";

const indexOf = lastByIdentity(
  (
    devices: readonly Device[],
    connections: readonly Connection[],
    issues: readonly IssueRecord[],
    racks: readonly Rack[],
    zones: readonly Zone[],
    networkInterfaces: readonly NetworkInterfaceRecord[],
    subnets: readonly SubnetRecord[],
    vlans: readonly Vlan[],
    revisions: readonly RevisionRecord[],
    lifecycle: Lifecycle,
  ) => buildSearchIndex({ devices, connections, issues, racks, zones, networkInterfaces, subnets, vlans, revisions, lifecycle }),
);

/** The open project's search index, shared by whoever searches it. */
export function useProjectSearchIndex(): SearchEntry[] {
  const project = useProject();
  return indexOf(project.devices, project.connections, project.issues, useRacks(), useZones(), project.networkInterfaces, project.subnets, useVlanList(), project.revisions, project.lifecycle);
}

const GROUP_TITLES: Record<SearchType, () => string> = {
  device: () => translate("Dispositivi"),
  connection: () => translate("Cavi"),
  issue: () => translate("Issue"),
  subnet: () => translate("Subnet"),
  vlan: () => translate("VLAN"),
  rack: () => translate("Rack"),
  zone: () => translate("Zone"),
  lifecycle: () => translate("Ciclo di vita"),
  revision: () => translate("Revisioni"),
};

const GROUP_ORDER: readonly SearchType[] = ["device", "connection", "issue", "subnet", "vlan", "rack", "zone", "lifecycle", "revision"];

export function SearchScreen() {
  const navigation = useWorkspaceNavigation();
  const index = useProjectSearchIndex();
  const [query, setQuery] = useState("");
  const results = searchProject(index, query, FIELD_SEARCH_LIMIT);
  const open = (entry: SearchEntry) =>
    navigation.navigate("push", entry.type === "revision" || entry.type === "lifecycle" ? { screen: "history" } : { screen: entry.type, id: entry.id });
  return (
    <div data-role="field-search-screen">
      <h3>{translate("Cerca nel progetto")}</h3>
      <input
        type="search"
        className="field-search-input"
        value={query}
        autoFocus
        placeholder={translate("Nome, codice, cavo, #issue, IP, MAC, hostname, VLAN…")}
        aria-label={translate("Cerca nel progetto")}
        data-role="field-search-input"
        onChange={(event) => setQuery(event.target.value)}
      />
      {query.trim() !== "" && results.length === 0 && <p className="muted empty">{translate("Nessun risultato per “{0}”.", [query.trim()])}</p>}
      {GROUP_ORDER.filter((type) => results.some((result) => result.entry.type === type)).map((type) => {
        const members = results.filter((result) => result.entry.type === type);
        return (
          <section key={type} className="section" data-group={type}>
            <h4>
              {GROUP_TITLES[type]()} ({members.length})
            </h4>
            <ul className="rows">
              {members.map((result) => (
                <li key={`${result.entry.type}:${result.entry.id}`}>
                  <button type="button" className="list-row touch" data-role="search-result" data-type={type} onClick={() => open(result.entry)}>
                    <span className="list-row-main">
                      <strong>{result.entry.title}</strong>
                      {result.subtitle !== "" && <span className="muted">{result.subtitle}</span>}
                    </span>
                    <span className="chevron" aria-hidden="true">
                      ›
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          </section>
        );
      })}
    </div>
  );
}

