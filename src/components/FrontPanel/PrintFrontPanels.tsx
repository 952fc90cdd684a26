// The printed I/O mapping pages: the `frontPanel` page builder. One sheet page per switch of the
// scope (behind a cover and index with several): the panel's jacks at the scale that fits the
// 48 + 4 reference switch (a larger switch fitted on its own) and the sub-view's legend below.
import type { ReactNode } from "react";
import { frontPanelPagePlan, type FrontPanelScope } from "../../exports/frontPanelPages";
import type { PageBuilder } from "../../exports/pageBuilders";
import { translate } from "../../i18n";
import { portRowsOf } from "../../library/deviceDrawing";
import type { ProjectBundle } from "../../model/bundle";
import type { Device } from "../../model/records";
import { readTitleBlock } from "../../model/titleBlock";
import type { CapturedPage, PageDescriptor } from "../../pdf/descriptors";
import { coverAndIndexDescriptors } from "../../print/coverIndexPages";
import { SheetPage } from "../../print/SheetPage";
import { ProjectSnapshotProvider } from "../../stores/hooks";
import { sortVlansForDisplay } from "../../stores/vlanStore";
import { frontPanelPrintArea, frontPanelPrintScale, peerText, printedPanelLayout, PRINT_JACK, referenceSwitchPorts, type IoSubView, type PortLabelMode, PORT_LABEL_MODES } from "../../utils/ioMapping";
import { PORT_STATUSES, PORT_STATUS_STYLES } from "../../utils/switchPorts";
import { Jack, SIDE_NAMES } from "./Jack";
import { buildPortModel, type PortModel } from "./portModel";

export interface FrontPanelPrintChoices {
  subView: IoSubView;
  portLabelMode: PortLabelMode;
}

function choicesOf(scope: Record<string, unknown>): FrontPanelPrintChoices {
  return {
    subView: scope.subView === "panel" ? "panel" : "vlan",
    portLabelMode: PORT_LABEL_MODES.includes(scope.portLabelMode as PortLabelMode) ? (scope.portLabelMode as PortLabelMode) : "name",
  };
}

function scopeOf(value: unknown): FrontPanelScope {
  if (typeof value !== "object" || value === null) return null;
  const { kind, id, zone } = value as { kind?: unknown; id?: unknown; zone?: unknown };
  if (kind === "switch" && typeof id === "string") return { kind, id };
  if (kind === "zone" && typeof zone === "string") return { kind, zone };
  return { kind: "all" };
}

function legendOf(snapshot: ProjectBundle, subView: IoSubView): { color: string; label: string }[] {
  if (subView === "panel") {
    return PORT_STATUSES.map((status) => ({
      color: PORT_STATUS_STYLES[status].lightFill ?? PORT_STATUS_STYLES[status].fill,
      // i18n-marked: PORT_STATUS_STYLES
      label: translate(PORT_STATUS_STYLES[status].label),
    }));
  }
  return [{ color: "transparent", label: translate("Nessuna VLAN") }, ...sortVlansForDisplay(snapshot.vlans ?? []).map((vlan) => ({ color: vlan.color, label: `${vlan.number} · ${vlan.name}` }))];
}

function SwitchSheet({ device, model, snapshot, choices, title, page, total }: { device: Device; model: PortModel; snapshot: ProjectBundle; choices: FrontPanelPrintChoices; title: string; page: number; total: number }) {
  const type = model.typeOf(device);
  const ports = model.portsOf(device);
  const layout = printedPanelLayout(ports, portRowsOf({ ...type, ports: [...ports] }));
  const reference = printedPanelLayout(referenceSwitchPorts((n) => translate("SFP+ {0}", [String(n)])));
  const legend = legendOf(snapshot, choices.subView);
  const area = frontPanelPrintArea(readTitleBlock(snapshot.titleBlock).cartiglioVariant, legend.map((entry) => entry.label));
  const { scale } = frontPanelPrintScale(layout, reference, area);
  const vlanColor = (portId: string) => {
    const record = (snapshot.switchPorts ?? []).find((entry) => entry.deviceId === device.id && entry.portId === portId);
    const vlanId = record?.untaggedVlanId;
    return (typeof vlanId === "string" ? (snapshot.vlans ?? []).find((vlan) => vlan.id === vlanId)?.color : undefined) ?? "";
  };
  return (
    <SheetPage title={device.label} zoneLabel={title} titleBlock={snapshot.titleBlock} pageInfo={{ current: page, total }} cornerContent={<></>}>
      <div data-role="io-print-panel" data-device-id={device.id} data-scale={scale.toFixed(4)} style={{ width: layout.width * scale, height: layout.height * scale, position: "relative" }}>
        <div style={{ position: "absolute", left: 0, top: 0, width: layout.width, height: layout.height, transform: `scale(${scale})`, transformOrigin: "0 0", borderTop: `4px solid ${type.color ?? "#334155"}`, border: "1px solid #94a3b8" }}>
          {layout.sides.map(({ side, y }) => (
            <div key={side} style={{ position: "absolute", left: PRINT_JACK.padding, top: y, fontSize: 11, fontWeight: 600 }}>
              {
                // i18n-marked: SIDE_NAMES
                translate(SIDE_NAMES[side] ?? side)
              }
            </div>
          ))}
          {layout.jacks.map(({ port, x, y, placement }) => (
            <div key={port.id} style={{ position: "absolute", left: x, top: y, width: PRINT_JACK.width, height: PRINT_JACK.height }}>
              <Jack
                jack={{ deviceId: device.id, portId: port.id, type: port.type }}
                label={port.label}
                status={model.statusOf(device, port)}
                light
                vlanColor={choices.subView === "vlan" ? vlanColor(port.id) : undefined}
                peer={{ text: peerText(choices.portLabelMode, model.peerOf(device.id, port.id)), placement }}
                title={port.label}
                ring={null}
              />
            </div>
          ))}
        </div>
      </div>
      <div className="io-print-legend" data-role="io-print-legend" style={{ display: "flex", flexWrap: "wrap", gap: 16, rowGap: 4, marginTop: 16, fontSize: 11 }}>
        {legend.map((entry) => (
          <span key={entry.label} style={{ display: "inline-flex", gap: 4, alignItems: "center", height: 15 }}>
            <span style={{ width: 10, height: 10, borderRadius: "50%", background: entry.color, border: "1px solid #94a3b8" }} />
            {entry.label}
          </span>
        ))}
      </div>
    </SheetPage>
  );
}

/** The descriptors of a front-panel scope: cover and index with several switches, then a page each. */
export function frontPanelPageDescriptors(snapshot: ProjectBundle, scope: FrontPanelScope, choices: FrontPanelPrintChoices): PageDescriptor[] {
  const model = buildPortModel(snapshot.devices ?? [], snapshot.connections ?? []);
  const plan = frontPanelPagePlan(model.switches, scope, snapshot.zones ?? []);
  if (plan.pages.length === 0) return [];
  const pages: PageDescriptor[] = [];
  let leading = 0;
  if (plan.sectionTitle) {
    const front = coverAndIndexDescriptors({ prefix: "frontPanel", sectionTitle: plan.sectionTitle, titleBlock: snapshot.titleBlock, sheets: plan.pages.map((entry) => ({ label: entry.title, paper: "A3", orientation: "landscape" })) });
    pages.push(...front.pages);
    leading = front.plan.leading;
  }
  const total = plan.pages.length + leading;
  plan.pages.forEach((entry, index) => {
    const device = model.byId.get(entry.deviceId);
    if (!device) return;
    const descriptor: CapturedPage = {
      id: `frontPanel-${device.id}`,
      kind: "frontPanel",
      paper: "A3",
      orientation: "landscape",
      render: (): ReactNode => (
        <ProjectSnapshotProvider snapshot={snapshot}>
          <SwitchSheet device={device} model={model} snapshot={snapshot} choices={choices} title={entry.title} page={index + 1 + leading} total={total} />
        </ProjectSnapshotProvider>
      ),
    };
    pages.push(descriptor);
  });
  return pages;
}

export const frontPanelPageBuilder: PageBuilder = (scope, { snapshot }) => Promise.resolve(frontPanelPageDescriptors(snapshot, scopeOf(scope.scope), choicesOf(scope)));
