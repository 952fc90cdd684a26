// The first view of an open project: its governance, the summary tiles, every integrity problem
// with the repairs that can be made by hand, and the cards of its basic data. The figures come from
// the checks' owners (src/utils/projectOverview.ts); this view only shows them.
import { memo, useState, type ReactNode } from "react";
import { translate, translateInContext, translatePlural } from "../../i18n";
import { userRestoreLibrary } from "../../library/catalogueRestore";
import { getDeviceType } from "../../library/deviceLibrary";
import { userLibrary } from "../../librarySync/userLibrary";
import { isGoToTarget } from "../../goTo/targets";
import type { ViewId } from "../../goTo/views";
import type { Device, KitInstance, Port } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { useDinPanels, useDrawings, useFloors, useRacks, useVlanList, useZones } from "../../stores/hooks";
import { createOverviewFigures, NETWORK_INFO_LIMIT, networkRows, overviewTiles, type OverviewFigures, type OverviewTile } from "../../utils/projectOverview";
import type { KitFinding } from "../../utils/kits";
import type { PoeWarning } from "../../utils/poe";
import { useGoToLookup } from "../GoTo/useGoToLookup";
import { useLibraryVersion } from "../useLibrary";
import { CableTypesCard } from "./CableTypesCard";
import { CatalogRestorePanel } from "./CatalogRestorePanel";
import { ClientCard } from "./ClientCard";
import { FloorsZonesCard } from "./FloorsZonesCard";
import { GoToFirst, OverviewLookupContext } from "./GoToFirst";
import { GovernanceSummary } from "./GovernanceSummary";
import { OrphanRows } from "./OrphanRows";
import { ProjectInfoCard } from "./ProjectInfoCard";
import { useCloudLink } from "./useCloudLink";
import "../Dashboard/sections.css";
import "../Dashboard/organizations.css";
import "./overview.css";

export interface ProjectOverviewPageProps {
  onChangeView(view: ViewId): void;
  activeProjectId: string;
}

const restoreLibrary = userRestoreLibrary(() => userLibrary.getScope());

export function ProjectOverviewPage({ onChangeView, activeProjectId }: ProjectOverviewPageProps) {
  const project = useProject();
  const racks = useRacks();
  const zones = useZones();
  const floors = useFloors();
  const vlans = useVlanList();
  const drawings = useDrawings();
  const dinPanels = useDinPanels();
  const libraryVersion = useLibraryVersion();
  const lookup = useGoToLookup();
  const link = useCloudLink(activeProjectId);
  const [figuresOf] = useState(createOverviewFigures);
  const figures = figuresOf({
    devices: project.devices,
    connections: project.connections,
    kitInstances: project.kitInstances,
    issues: project.issues,
    attachments: project.attachments,
    networkInterfaces: project.networkInterfaces,
    subnets: project.subnets,
    switchPorts: project.switchPorts,
    deviceTypeFallbacks: project.deviceTypeFallbacks,
    racks,
    zones,
    floors,
    vlans,
    dinPanelCount: dinPanels.length,
    drawingCount: drawings.length,
    libraryVersion,
  });
  const name = typeof project.titleBlock.projectName === "string" ? project.titleBlock.projectName.trim() : "";

  return (
    <OverviewLookupContext.Provider value={lookup}>
      <div className="project-overview" data-role="project-overview">
        <header className="overview-header">
          <small>Project Overview</small>
          <h2 data-role="overview-project-name">{name || translate("Progetto senza nome")}</h2>
        </header>
        <GovernanceSummary projectId={activeProjectId} link={link ?? null} openIssues={figures.openIssues} onOpenHistory={() => onChangeView("history")} />
        <div className="overview-tiles" data-role="overview-tiles">
          {overviewTiles(figures).map((tile) => (
            <Tile key={tile.id} tile={tile} racks={figures.racks} onOpen={() => onChangeView(tile.opens)} />
          ))}
        </div>
        <Findings
          figures={figures}
          devices={project.devices}
          canEdit={project.canEdit}
          onRemap={project.remapPortEndpoints}
          onAcceptPort={project.acceptLivePortDefinitions}
          onChangeView={onChangeView}
        />
        <div className="overview-cards" data-role="overview-cards">
          {link?.organizationId && <ClientCard projectId={activeProjectId} link={{ ...link, organizationId: link.organizationId }} />}
          <ProjectInfoCard link={link ?? null} />
          <FloorsZonesCard />
          <CableTypesCard />
        </div>
      </div>
    </OverviewLookupContext.Provider>
  );
}

function tileLabel(id: OverviewTile["id"]): string {
  switch (id) {
    case "devices":
      return translate("Dispositivi");
    case "cables":
      return translate("Cavi");
    case "drawings":
      return translate("Planimetrie");
    case "deviceLayout":
      return "Device Layout";
    case "rack":
      return translate("Rack Layout");
    case "dinPanels":
      return translate("Electrical Panel Layout");
    case "cableSchedule":
      return "Cable Schedule";
    case "integrity":
      return translate("Integrità progetto");
    case "kits":
      return translate("Kit");
    case "poe":
      return "PoE";
  }
}

export function tileLine(tile: OverviewTile, racks: number): string | null {
  switch (tile.line) {
    case "none":
      return null;
    case "placed":
      return translate("posizionati");
    case "rackAssigned":
      return racks === 1 ? translateInContext("singular", "assegnati · {0} rack", [String(racks)]) : translate("assegnati · {0} rack", [String(racks)]);
    case "panels":
      return translate("quadri");
    case "withLength":
      return translate("con lunghezza registrata");
    case "endpointProblems":
      return translate("problemi su estremità cavo");
    case "orphanEnds":
      return translate("estremità cavo senza porta");
    case "complete":
      return translate("completi");
    case "poeSources":
      return translate("sorgenti PoE");
  }
}

function Tile({ tile, racks, onOpen }: { tile: OverviewTile; racks: number; onOpen(): void }) {
  const line = tileLine(tile, racks);
  return (
    <button type="button" className={`overview-tile${tile.warning ? " is-warning" : ""}`} data-tile={tile.id} data-warning={tile.warning || undefined} onClick={onOpen}>
      <span className="overview-tile-label">{tileLabel(tile.id)}</span>
      <span className="overview-tile-value" data-role="tile-value">
        {tile.value}
      </span>
      {line && <span className="overview-tile-line">{line}</span>}
    </button>
  );
}

function Section({ role, tone, title, children }: { role: string; tone?: "bad" | "warn"; title: string; children?: ReactNode }) {
  return (
    <section className={`overview-section${tone ? ` is-${tone}` : ""}`} data-role={role}>
      <h3>{title}</h3>
      {children}
    </section>
  );
}

const deviceName = (byId: ReadonlyMap<string, Device>, id: string) => {
  const device = byId.get(id);
  return device && device.label ? device.label : id;
};

function kitName(kit: KitInstance): string {
  const type = getDeviceType(kit.productTypeId);
  if (!type.unresolved && type.name) return type.name;
  return kit.code || translate("Kit {0}", [kit.id]);
}

function kitFindingText(finding: KitFinding): string {
  const parts = [finding.type, `${translate("kit ")}${finding.kitInstanceId ?? "—"}`];
  if (finding.deviceId) parts.push(translate("dispositivo {0}", [finding.deviceId]));
  return parts.join(" · ");
}

function poeWarningText(warning: PoeWarning, byId: ReadonlyMap<string, Device>): string {
  const device = "deviceId" in warning ? deviceName(byId, warning.deviceId) : "";
  const budget = warning.type === "POE_BUDGET_EXCEEDED" ? ` (${warning.allocatedWatts} W / ${warning.budgetWatts} W)` : "";
  return `${warning.type} · ${device}${budget}`;
}

interface FindingsProps {
  figures: OverviewFigures;
  devices: readonly Device[];
  canEdit: boolean;
  onRemap(deviceIds: readonly string[], oldPortId: string, newPortId: string): void;
  onAcceptPort(typeId: string, portIds: readonly string[], livePorts: readonly Port[]): void;
  onChangeView(view: ViewId): void;
}

/**
 * Sections 4 to 13, each shown only when it has something to say. Memoised on its props, which
 * keep their identity while the findings do: a title-block keystroke draws none of the rows again.
 */
const Findings = memo(function Findings({ figures, devices, canEdit, onRemap, onAcceptPort, onChangeView }: FindingsProps) {
  const byId = new Map(devices.map((device) => [device.id, device]));
  const { orphans, missingDevices, portConflicts, incompleteKits, kitFindings, poeWarnings, unknownHeat, commissioning, network } = figures;
  const rows = networkRows(network);
  return (
    <div className="overview-findings" data-role="overview-findings">
      {orphans.length > 0 && (
        <Section role="orphan-endpoints" tone="warn" title={translate("{0} estremità di cavo senza porta valida", [String(orphans.length)])}>
          <p className="overview-muted">
            {translate(
              "Il cavo conserva il dispositivo e l'id della porta, ma quella porta non esiste nel tipo attuale del dispositivo (porta rimossa o rinominata nella libreria, personalizzazione della libreria non disponibile qui, tipo non disponibile). I cavi restano visibili (\"PORTA MANCANTE\"); nessuna correzione automatica — scegli tu la porta sostitutiva se serve.",
            )}
          </p>
          <OrphanRows orphans={orphans} canEdit={canEdit} onRemap={onRemap} />
          <button type="button" className="overview-link" onClick={() => onChangeView("cableList")}>
            {translate("Apri Cable Schedule")}
          </button>
        </Section>
      )}
      <CatalogRestorePanel
        plan={figures.restorePlan}
        canEdit={canEdit}
        library={restoreLibrary}
        onAccept={(typeId, portId, port) => onAcceptPort(typeId, [portId], [port])}
      />
      {missingDevices.length > 0 && (
        <Section role="missing-devices" tone="bad" title={translate("{0} estremità di cavo su un dispositivo inesistente", [String(missingDevices.length)])}>
          <p className="overview-muted">
            {translate("Il cavo (o una sua diramazione) punta a un dispositivo che non è nel progetto — tipico di dati importati. Nessuna eliminazione automatica.")}
          </p>
          <ul className="overview-rows">
            {missingDevices.map((finding) => (
              <li key={`${finding.connectionId}:${finding.field}`}>
                {finding.code} ({finding.field}) <GoToFirst target={{ type: "connection", id: finding.connectionId }} />
              </li>
            ))}
          </ul>
        </Section>
      )}
      {portConflicts.length > 0 && (
        <Section role="port-conflicts" tone="bad" title={translatePlural(portConflicts.length, "{n} porta usata da più cavi", "{n} porte usate da più cavi")}>
          <p className="overview-muted">
            {translate("Una porta accetta un solo connettore: lo stesso ingresso risulta collegato da più estremità (comprese le diramazioni dei cavi divisi).")}
          </p>
          <ul className="overview-rows">
            {portConflicts.map((conflict) => (
              <li key={`${conflict.deviceId}:${conflict.portId}`}>
                {deviceName(byId, conflict.deviceId)} · {conflict.portId} · {conflict.uses.map((use) => use.code).join(", ")}{" "}
                <GoToFirst target={{ type: "device", id: conflict.deviceId }} />
              </li>
            ))}
          </ul>
        </Section>
      )}
      {incompleteKits.length > 0 && (
        <Section role="incomplete-kits" tone="warn" title={translatePlural(incompleteKits.length, "{n} kit incompleto", "{n} kit incompleti")}>
          <ul className="overview-rows">
            {incompleteKits.map(({ kit, missing }) => (
              <li key={kit.id}>
                {kitName(kit)} · {translate("manca: ")}
                {missing.join(", ")}
              </li>
            ))}
          </ul>
        </Section>
      )}
      {kitFindings.length > 0 && (
        <Section role="kit-findings" tone="warn" title={translatePlural(kitFindings.length, "{n} problema di integrità kit", "{n} problemi di integrità kit")}>
          <ul className="overview-rows">
            {kitFindings.map((finding, index) => (
              <li key={index}>
                {kitFindingText(finding)} {finding.deviceId && <GoToFirst target={{ type: "device", id: finding.deviceId }} />}
              </li>
            ))}
          </ul>
        </Section>
      )}
      {poeWarnings.length > 0 && (
        <Section role="poe-warnings" tone="warn" title={translatePlural(poeWarnings.length, "{n} avviso PoE", "{n} avvisi PoE")}>
          <ul className="overview-rows">
            {poeWarnings.map((warning, index) => (
              <li key={index}>
                {poeWarningText(warning, byId)} {"deviceId" in warning && <GoToFirst target={{ type: "device", id: warning.deviceId }} />}
              </li>
            ))}
          </ul>
        </Section>
      )}
      {unknownHeat > 0 && (
        <Section
          role="unknown-heat"
          title={translatePlural(unknownHeat, "{n} dispositivo senza dato termico (né Watt max né assorbimento PoE)", "{n} dispositivi senza dato termico (né Watt max né assorbimento PoE)")}
        />
      )}
      {commissioning.errors.length > 0 && (
        <Section role="commissioning-errors" tone="bad" title={translatePlural(commissioning.errors.length, "{n} incongruenza di commissioning", "{n} incongruenze di commissioning")}>
          <FindingRows findings={commissioning.errors} />
          <button type="button" className="overview-link" onClick={() => onChangeView("commissioning")}>
            {translate("Apri Commissioning")}
          </button>
        </Section>
      )}
      {commissioning.warnings.length > 0 && (
        <Section role="commissioning-warnings" tone="warn" title={translatePlural(commissioning.warnings.length, "{n} avviso di commissioning", "{n} avvisi di commissioning")}>
          <FindingRows findings={commissioning.warnings} />
        </Section>
      )}
      {commissioning.info.map((finding, index) => (
        <p key={index} className="overview-muted" data-role="commissioning-info">
          {finding.message}
        </p>
      ))}
      {rows.length > 0 && (
        <Section
          role="network-findings"
          tone={network.errors.length > 0 ? "bad" : "warn"}
          title={translate("Rete: {0}", [
            [
              network.errors.length > 0 ? translatePlural(network.errors.length, "{n} errore", "{n} errori") : null,
              network.warnings.length > 0 ? translatePlural(network.warnings.length, "{n} avviso", "{n} avvisi") : null,
            ]
              .filter((part) => part !== null)
              .join(" · "),
          ])}
        >
          <FindingRows findings={rows.map((row) => row.finding)} />
          <button type="button" className="overview-link" onClick={() => onChangeView("network")}>
            {translate("Apri Network / IP Plan")}
          </button>
        </Section>
      )}
      {network.info.slice(0, NETWORK_INFO_LIMIT).map((finding, index) => (
        <p key={index} className="overview-muted" data-role="network-info">
          {translate("Rete: {0}", [finding.message])}
        </p>
      ))}
    </div>
  );
});

function FindingRows({ findings }: { findings: readonly { message: string; ref?: unknown }[] }) {
  return (
    <ul className="overview-rows">
      {findings.map((finding, index) => (
        <li key={index}>
          {finding.message} {isGoToTarget(finding.ref) && <GoToFirst target={finding.ref} />}
        </li>
      ))}
    </ul>
  );
}
