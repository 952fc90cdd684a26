// The field view's screens: their titles, the text of an object that is gone, the home screen's
// figures over the working zone, and the next piece of work from where the user stands.
import { translate, translatePlural } from "../../i18n";
import type { Rack, Vlan } from "../../model/catalogRecords";
import { storedText, type Connection, type Device, type IssueRecord, type SubnetRecord } from "../../model/records";
import type { FieldRoute } from "../../goTo/fieldRoutes";
import type { CommissioningOverview, WorkItem } from "../commissioning/overview";
import { isBlockingIssue, isUnresolvedIssue } from "../commissioning/state";
import { issuesInScope, type CommissioningScope } from "../commissioning/progress";
import type { ZoneRow } from "../zones";

export interface ScreenLookups {
  devicesById: ReadonlyMap<string, Device>;
  connections: readonly Connection[];
  racks: readonly Rack[];
  zoneRows: readonly ZoneRow[];
  issues: readonly IssueRecord[];
  subnets: readonly SubnetRecord[];
  vlans: readonly Vlan[];
}

export interface ScreenTitle {
  title: string;
  /** The kind's word when the screen's object no longer exists. */
  missing: string | null;
}

const found = (title: string): ScreenTitle => ({ title, missing: null });

export function fieldScreenTitle(route: FieldRoute, lookups: ScreenLookups): ScreenTitle {
  const gone = (title: string, word: string): ScreenTitle => ({ title, missing: word });
  switch (route.screen) {
    case "home":
      return found(translate("Campo"));
    case "zones":
      return found(translate("Zone"));
    case "devices":
      return found(translate("Dispositivi"));
    case "racks":
      return found(translate("Rack"));
    case "search":
      return found(translate("Cerca"));
    case "issues":
      return found(translate("Issue"));
    case "network":
      return found(translate("Rete"));
    case "history":
      return found(translate("Cronologia"));
    case "device": {
      const device = lookups.devicesById.get(route.id);
      return device ? found(storedText(device.label) || translate("Dispositivo")) : gone(translate("Dispositivo"), translate("Dispositivo"));
    }
    case "connection": {
      const connection = lookups.connections.find((entry) => entry.id === route.id);
      return connection ? found(storedText(connection.code).trim() || translate("Cavo")) : gone(translate("Cavo"), translate("Cavo"));
    }
    case "rack": {
      const rack = lookups.racks.find((entry) => entry.id === route.id);
      return rack ? found(storedText(rack.name) || translate("Rack")) : gone(translate("Rack"), translate("Rack"));
    }
    case "zone": {
      const row = lookups.zoneRows.find((entry) => entry.key === route.id);
      return row ? found(row.label) : gone(translate("Zona"), translate("Zona"));
    }
    case "issue": {
      const issue = lookups.issues.find((entry) => entry.id === route.id);
      return issue ? found(`#${storedText(issue.number)} ${storedText(issue.title)}`.trim()) : gone(translate("Issue"), translate("Issue"));
    }
    case "subnet": {
      const subnet = lookups.subnets.find((entry) => entry.id === route.id);
      return subnet ? found(storedText(subnet.name).trim() || translate("Subnet")) : gone(translate("Subnet"), translate("Subnet"));
    }
    case "vlan": {
      const vlan = lookups.vlans.find((entry) => entry.id === route.id);
      return vlan ? found(translate("VLAN {0}", [storedText(vlan.number)])) : gone(translate("VLAN"), translate("VLAN"));
    }
  }
}

/** "{0} non trovato: potrebbe essere stato eliminato." with the kind's word. */
export function notFoundText(word: string): string {
  return translate("{0} non trovato: potrebbe essere stato eliminato.", [word]);
}

export interface HomeTile {
  key: "devices" | "racks" | "cables" | "commissioning" | "zones" | "network" | "issues";
  label: string;
  value: string;
  hint: string;
}

export interface HomeFacts {
  scope: CommissioningScope;
  /** The working zone's label, null for every zone. */
  zoneLabel: string | null;
  overview: CommissioningOverview;
  issues: readonly IssueRecord[];
  zoneRowCount: number;
  interfaceCount: number;
  networkErrors: number;
}

/** The seven tiles of the home screen, over the working zone where they follow it. */
export function homeTiles({ scope, zoneLabel, issues, zoneRowCount, interfaceCount, networkErrors }: HomeFacts): HomeTile[] {
  const passed = scope.devices.filter((device) => device.commissioningStatus === "passed").length;
  const withIssue = scope.devices.filter((device) => device.commissioningStatus === "issue").length;
  const unresolved = issues.filter(isUnresolvedIssue).length;
  const blocking = issues.filter(isBlockingIssue).length;
  return [
    { key: "devices", label: translate("Dispositivi"), value: String(scope.devices.length), hint: zoneLabel ?? translate("Tutte le zone") },
    { key: "racks", label: translate("Rack"), value: String(scope.racks.length), hint: translate("Uno alla volta") },
    { key: "cables", label: translate("Cavi"), value: String(scope.connections.length), hint: zoneLabel === null ? "Cable Schedule" : translate("Della zona") },
    {
      key: "commissioning",
      label: translate("Commissioning"),
      value: `${passed}/${scope.devices.length}`,
      hint: withIssue > 0 ? translate("{0} con issue", [String(withIssue)]) : translate("Superato"),
    },
    { key: "zones", label: translate("Zone"), value: String(zoneRowCount), hint: translate("Sfoglia per zona") },
    {
      key: "network",
      label: translate("Rete"),
      value: String(interfaceCount),
      hint: networkErrors > 0 ? translatePlural(networkErrors, "{n} errore", "{n} errori") : translate("Interfacce · IP"),
    },
    {
      key: "issues",
      label: translate("Issue"),
      value: String(unresolved),
      hint: blocking > 0 ? translatePlural(blocking, "{n} bloccante", "{n} bloccanti") : translate("Da risolvere"),
    },
  ];
}

/** The issues of the working zone (all without one). */
export function scopedIssues(issues: readonly IssueRecord[], scope: CommissioningScope): IssueRecord[] {
  return issuesInScope(issues, scope);
}

/** The first to-do item that is not the object on screen. */
export function nextWorkItem(items: readonly WorkItem[], current: { type: "device" | "connection"; id: string }): WorkItem | null {
  return items.find((item) => !(item.type === current.type && item.id === current.id)) ?? null;
}
