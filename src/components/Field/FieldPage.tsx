// The field view: a header with the way back and home, and the screen on top of the workspace's
// field stack. A new route key mounts a new screen (and its scroll starts at the top).
import { useMemo, useState } from "react";
import { translate, translatePlural } from "../../i18n";
import { routeKey, type FieldRoute } from "../../goTo/fieldRoutes";
import { VIEW_LABELS, type ViewId } from "../../goTo/views";
import { isRecord, storedText } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { useRacks, useVlans, useZones } from "../../stores/hooks";
import { racksOfZone } from "../../utils/commissioning/progress";
import { stampText } from "../../utils/commissioning/texts";
import { rackZoneKey } from "../../utils/field/racks";
import { fieldScreenTitle, homeTiles, notFoundText, type ScreenLookups } from "../../utils/field/screens";
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import { NO_ZONE_KEY, resolveZoneKey, zoneRowsWithDevices } from "../../utils/zones";
import { lifecycleStageLabel } from "../../audit/lifecycle";
import { revisionLabel } from "../../project/reducers/governance";
import { IssueEditor } from "../Commissioning/Issues/IssueEditor";
import { IssueList } from "../Commissioning/Issues/IssueList";
import { useWorkspaceNavigation } from "../GoTo/navigationContext";
import { LifecycleBadge } from "../History/governanceUi";
import { useNetworkData } from "../Network/useNetworkData";
import { FieldDevice } from "./FieldDevice";
import { FieldConnection } from "./FieldConnection";
import { FieldRack } from "./FieldRack";
import { NetworkScreen, SubnetScreen, VlanScreen } from "./FieldNetwork";
import { FieldLink, FieldRow, Section } from "./FieldParts";
import { DeviceRow, WorkRow } from "./FieldRows";
import { SearchScreen } from "./FieldSearch";
import { useFieldData, type FieldData } from "./useFieldData";
import { ZoneScreen } from "./FieldZone";
import "../Commissioning/commissioning.css";
import "./field.css";

const PROJECT_VIEWS: readonly ViewId[] = [
  "schematic",
  "deviceLayout",
  "rack",
  "cableList",
  "commissioning",
  "equipmentSchedule",
  "frontPanel",
  "network",
  "dinPanels",
  "overview",
];

function viewName(view: ViewId): string {
  const { label, asWritten } = VIEW_LABELS[view];
  // i18n-marked: the labels of VIEW_LABELS
  return asWritten ? label : translate(label);
}

export function FieldPage() {
  const project = useProject();
  const navigation = useWorkspaceNavigation();
  const data = useFieldData();
  const racks = useRacks();
  const vlans = useVlans();
  const lookups: ScreenLookups = {
    devicesById: data.devicesById,
    connections: project.connections,
    racks,
    zoneRows: data.zoneRows,
    issues: project.issues,
    subnets: project.subnets,
    vlans,
  };
  const { stack } = navigation;
  const route = stack[stack.length - 1]!;
  const previous = stack.length > 1 ? stack[stack.length - 2]! : null;
  const current = fieldScreenTitle(route, lookups);
  const previousTitle = previous ? fieldScreenTitle(previous, lookups).title : null;

  return (
    <div className="field-page" data-role="field-page" data-screen={route.screen}>
      <header className="field-header">
        {previousTitle !== null ? (
          <button type="button" className="touch field-back" aria-label={translate("Indietro a {0}", [previousTitle])} onClick={() => navigation.navigate("back")}>
            ‹ {previousTitle}
          </button>
        ) : (
          <span className="field-label">{translate("Campo")}</span>
        )}
        <h2 className="field-title" data-role="field-title">
          {route.screen === "home" ? "" : current.title}
        </h2>
        {stack.length > 2 && (
          <button type="button" className="touch field-home" aria-label={translate("Torna a Campo")} title={translate("Torna a Campo")} onClick={() => navigation.navigate("home")}>
            ⌂
          </button>
        )}
      </header>
      <main key={routeKey(route)} className="field-screen" data-route={routeKey(route)}>
        {current.missing !== null ? (
          <p className="muted not-found" data-role="not-found">
            {notFoundText(current.missing)}
          </p>
        ) : (
          <Screen route={route} data={data} />
        )}
      </main>
    </div>
  );
}

function Screen({ route, data }: { route: FieldRoute; data: FieldData }) {
  const navigation = useWorkspaceNavigation();
  switch (route.screen) {
    case "home":
      return <HomeScreen data={data} />;
    case "zones":
      return <ZonesScreen data={data} />;
    case "zone":
      return <ZoneScreen zoneKey={route.id} data={data} />;
    case "devices":
      return <DevicesScreen data={data} />;
    case "device":
      return <FieldDevice deviceId={route.id} data={data} />;
    case "connection":
      return <FieldConnection connectionId={route.id} data={data} />;
    case "racks":
      return <RacksScreen data={data} />;
    case "rack":
      return <FieldRack rackId={route.id} data={data} />;
    case "issues":
      return (
        <IssueList
          zone={data.zone && data.scope.objectKeys ? { key: data.zone.key, label: data.zone.label, objectKeys: data.scope.objectKeys } : null}
          onOpen={(id) => navigation.navigate("push", { screen: "issue", id })}
        />
      );
    case "issue":
      return <IssueScreen issueId={route.id} />;
    case "network":
      return <NetworkScreen />;
    case "subnet":
      return <SubnetScreen subnetId={route.id} />;
    case "vlan":
      return <VlanScreen vlanId={route.id} />;
    case "history":
      return <HistoryScreen />;
    case "search":
      return <SearchScreen />;
  }
}

function IssueScreen({ issueId }: { issueId: string }) {
  const project = useProject();
  const navigation = useWorkspaceNavigation();
  const issue = project.issues.find((entry) => entry.id === issueId);
  if (!issue) return null;
  return (
    <IssueEditor
      issue={issue}
      onOpenLink={(link) => navigation.navigate("push", { screen: link.type as "device", id: link.id })}
      onDeleted={() => navigation.navigate("back")}
    />
  );
}

function HomeScreen({ data }: { data: FieldData }) {
  const project = useProject();
  const navigation = useWorkspaceNavigation();
  const network = useNetworkData();
  const latest = useMemo(
    () => project.revisions.reduce<(typeof project.revisions)[number] | null>((best, revision) => (best === null || Number(revision.number) > Number(best.number) ? revision : best), null),
    [project],
  );
  const tiles = homeTiles({
    scope: data.scope,
    zoneLabel: data.zone?.label ?? null,
    overview: data.overview,
    issues: project.issues,
    zoneRowCount: data.zoneRows.length,
    interfaceCount: project.networkInterfaces.length,
    networkErrors: network.checks.errors.length,
  });
  const openTile = (key: (typeof tiles)[number]["key"]) => {
    switch (key) {
      case "devices":
        return navigation.navigate("push", { screen: "devices" });
      case "racks":
        return navigation.navigate("push", { screen: "racks" });
      case "cables":
        return data.zone ? navigation.navigate("push", { screen: "zone", id: data.zone.key }) : navigation.openView("cableList");
      case "commissioning":
        return navigation.openView("commissioning");
      case "zones":
        return navigation.navigate("push", { screen: "zones" });
      case "network":
        return navigation.navigate("push", { screen: "network" });
      case "issues":
        return navigation.navigate("push", { screen: "issues" });
    }
  };
  const projectName = storedText(project.titleBlock.projectName).trim();
  return (
    <div className="field-home" data-role="field-home">
      <p className="field-project">
        <span className="muted">{translate("Progetto")}</span> <strong>{projectName || translate("Progetto senza nome")}</strong>
      </p>
      <div className="field-governance">
        <LifecycleBadge state={project.lifecycle.state} />
        <span>{latest ? revisionLabel(latest) : translate("Nessuna revisione")}</span>
        <button type="button" className="link touch" onClick={() => navigation.navigate("push", { screen: "history" })}>
          {translate("Cronologia ›")}
        </button>
      </div>
      <label className="field">
        <span>{translate("Zona di lavoro")}</span>
        <select value={data.zone?.key ?? ""} data-role="working-zone" onChange={(event) => navigation.setFieldZone(event.target.value === "" ? null : event.target.value)}>
          <option value="">{translate("Tutte le zone")}</option>
          {data.zoneRows.map((row) => (
            <option key={row.key} value={row.key}>
              {row.label}
            </option>
          ))}
        </select>
      </label>
      <button type="button" className="touch field-search-button" data-role="field-search" onClick={() => navigation.navigate("push", { screen: "search" })}>
        <span aria-hidden="true">🔍</span> {translate("Cerca dispositivo, codice, cavo, rack…")}
      </button>
      <div className="field-tiles">
        {tiles.map((tile) => (
          <button key={tile.key} type="button" className="field-tile" data-tile={tile.key} onClick={() => openTile(tile.key)}>
            <span className="field-tile-label">{tile.label}</span>
            <strong className="field-tile-value">{tile.value}</strong>
            <span className="muted field-tile-hint">{tile.hint}</span>
          </button>
        ))}
      </div>
      {data.todo.total > 0 && (
        <Section title={`${translate("Da fare")} (${data.todo.total})`} role="field-todo">
          <ul className="rows">
            {data.todo.items.slice(0, 5).map((item) => (
              <WorkRow key={`${item.type}:${item.id}`} item={item} />
            ))}
          </ul>
          {data.zone && <FieldLink route={{ screen: "zone", id: data.zone.key }}>{translate("Tutto il lavoro della zona ›")}</FieldLink>}
        </Section>
      )}
      <Section title={translate("Viste di progetto")}>
        <div className="field-views">
          {PROJECT_VIEWS.map((view) => (
            <button key={view} type="button" className="touch" onClick={() => navigation.openView(view)}>
              {viewName(view)}
            </button>
          ))}
        </div>
      </Section>
    </div>
  );
}

function ZonesScreen({ data }: { data: FieldData }) {
  const project = useProject();
  const zones = useZones();
  const racks = useRacks();
  const [query, setQuery] = useState("");
  const counts = useMemo(() => {
    const { byRowKey } = zoneRowsWithDevices(project.devices, zones);
    return new Map([...byRowKey].map(([key, members]) => [key, members.filter((member) => !member.ambiguous).length]));
  }, [project.devices, zones]);
  const needle = query.trim().toLowerCase();
  const rows = data.zoneRows.filter((row) => needle === "" || row.label.toLowerCase().includes(needle) || (row.floor ?? "").toLowerCase().includes(needle));
  return (
    <div>
      <input type="search" className="field-search-input" value={query} placeholder={translate("Cerca zona o piano…")} aria-label={translate("Cerca")} onChange={(event) => setQuery(event.target.value)} />
      {rows.length === 0 ? (
        <p className="muted empty">{data.zoneRows.length === 0 ? translate("Il progetto non ha zone.") : translate("Nessuna zona corrisponde.")}</p>
      ) : (
        <ul className="rows">
          {rows.map((row) => {
            const rackCount = row.key === NO_ZONE_KEY ? 0 : racksOfZone(racks, zones, row.key).length;
            const count = translatePlural(counts.get(row.key) ?? 0, "{n} dispositivo", "{n} dispositivi");
            return (
              <FieldRow
                key={row.key}
                route={{ screen: "zone", id: row.key }}
                role="zone-row"
                title={row.label}
                subtitle={[row.floor ?? "", rackCount > 0 ? `${count} · ${translatePlural(rackCount, "{n} rack", "{n} rack")}` : count].filter((part) => part !== "").join(" · ")}
              />
            );
          })}
        </ul>
      )}
    </div>
  );
}

const DEVICES_PAGE = 150;

function DevicesScreen({ data }: { data: FieldData }) {
  const project = useProject();
  const zones = useZones();
  const racks = useRacks();
  const navigation = useWorkspaceNavigation();
  const [query, setQuery] = useState("");
  const [shown, setShown] = useState(DEVICES_PAGE);
  const rows = useMemo(
    () =>
      data.scope.devices.map((device) => {
        const type = getEffectiveDeviceTypeCached(device);
        return {
          device,
          typeName: type.unresolved ? "" : storedText(type.name),
          haystack: [device.label, device.uniqueCode, type.name, type.partNumber, type.model].map((value) => storedText(value).toLowerCase()).join("\n"),
        };
      }),
    [data.scope.devices],
  );
  const needle = query.trim().toLowerCase();
  const matching = needle === "" ? rows : rows.filter((row) => row.haystack.includes(needle));
  return (
    <div>
      <input type="search" className="field-search-input" value={query} placeholder={translate("Nome, codice univoco, modello…")} aria-label={translate("Cerca")} onChange={(event) => setQuery(event.target.value)} />
      <p className="muted">
        {translate("Zona: {0}", [data.zone?.label ?? translate("Tutte le zone")])}{" "}
        <button type="button" className="link touch" onClick={() => navigation.navigate("push", { screen: "zones" })}>
          {translate("· cambia")}
        </button>
      </p>
      {matching.length === 0 ? (
        <p className="muted empty">{needle === "" ? translate("Nessun dispositivo in questa zona.") : translate("Nessun dispositivo corrisponde alla ricerca.")}</p>
      ) : (
        <ul className="rows">
          {matching.slice(0, shown).map(({ device, typeName }) => (
            <DeviceRow key={device.id} device={device} typeName={typeName} data={data} zones={zones} racks={racks} accessories={project.rackAccessories} />
          ))}
        </ul>
      )}
      {matching.length > shown && (
        <button type="button" className="touch more" onClick={() => setShown((was) => was + DEVICES_PAGE)}>
          {translate("Mostra altri ({0})", [String(matching.length - shown)])}
        </button>
      )}
    </div>
  );
}

function RacksScreen({ data }: { data: FieldData }) {
  const project = useProject();
  const zones = useZones();
  const racks = useRacks();
  const scoped = data.zone ? data.racksInOrder.filter((rack) => rackZoneKey(rack, zones) === data.zone!.key) : data.racksInOrder;
  return (
    <div>
      <p className="muted">{translate("Zona: {0}", [data.zone?.label ?? translate("Tutte le zone")])}</p>
      {scoped.length === 0 ? (
        <p className="muted empty">{racks.length === 0 ? translate("Il progetto non ha rack.") : translate("Nessun rack in questa zona.")}</p>
      ) : (
        <ul className="rows">
          {scoped.map((rack) => {
            const key = rackZoneKey(rack, zones);
            const count = project.devices.filter((device) => device.rackId === rack.id).length;
            return (
              <FieldRow
                key={rack.id}
                route={{ screen: "rack", id: rack.id }}
                role="rack-row"
                title={rack.name}
                subtitle={[key === null ? translate("Nessuna zona") : resolveZoneKey(key, zones).label, translatePlural(count, "{0}U · {n} dispositivo", "{0}U · {n} dispositivi", [String(rack.totalU)])].join(" · ")}
              />
            );
          })}
        </ul>
      )}
    </div>
  );
}

function HistoryScreen() {
  const project = useProject();
  const { lifecycle } = project;
  const latest = project.revisions.reduce<(typeof project.revisions)[number] | null>((best, revision) => (best === null || Number(revision.number) > Number(best.number) ? revision : best), null);
  const events = project.auditEvents.slice(-30).reverse();
  let since: string;
  if (lifecycle.migrated) since = translate("Assegnata automaticamente (progetto precedente)");
  else if (lifecycle.since) since = translate("Dal {0} · {1}", [stampText(lifecycle.since, null), (isRecord(lifecycle.by) ? storedText(lifecycle.by.name) : "") || "—"]);
  else since = translate("{0} — fase iniziale", [lifecycleStageLabel(lifecycle.state)]);
  return (
    <div data-role="field-history">
      <Section title={translate("Fase")}>
        <LifecycleBadge state={lifecycle.state} />
        <p className="muted">{since}</p>
        <p>
          {translate("Ultima revisione:")} {latest ? [revisionLabel(latest), stampText(latest.createdAt, null)].filter((part) => part !== "").join(" · ") : translate("nessuna")}
        </p>
      </Section>
      <Section title={translate("Attività recente")}>
        {events.length === 0 ? (
          <p className="muted">{translate("Nessuna attività registrata.")}</p>
        ) : (
          <ul className="history">
            {events.map((event, index) => (
              <li key={storedText(event.id) || index}>
                {storedText(event.summary)}
                {typeof event.count === "number" && event.count > 1 ? ` ×${event.count}` : ""} <span className="muted">{stampText(event.at, event.actor)}</span>
              </li>
            ))}
          </ul>
        )}
      </Section>
    </div>
  );
}

