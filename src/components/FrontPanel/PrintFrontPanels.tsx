// The printed I/O mapping pages: the `frontPanel` page builder. One sheet page per switch of the
// scope (behind a cover and index with several): the panel's jacks at the scale that fits the
// 48 + 4 reference switch (a larger switch fitted on its own) and the sub-view's legend below.
import type { ReactNode } from "react";
import { frontPanelPagePlan, type FrontPanelScope } from "../../exports/frontPanelPages";
import type { PageBuilder } from "../../exports/pageBuilders";
import { translate } from "../../i18n";
import { portRowsOf } from "../../library/deviceDrawing";
import { getPortTypes, type PortTypeTable } from "../../library/signalTypes";
import type { ProjectBundle } from "../../model/bundle";
import type { Device } from "../../model/records";
import { readTitleBlock } from "../../model/titleBlock";
import type { CapturedPage, PageDescriptor } from "../../pdf/descriptors";
import { coverIndexPlan } from "../../pdf/furniture/coverIndex";
import { coverAndIndexDescriptors } from "../../print/coverIndexPages";
import { CoverPage } from "../../print/CoverPage";
import { IndexPage } from "../../print/IndexPage";
import { SheetPage } from "../../print/SheetPage";
import { svgToReact } from "../svgToReact";
import { ProjectSnapshotProvider } from "../../stores/hooks";
import { sortVlansForDisplay } from "../../stores/vlanStore";
import { frontPanelPrintArea, frontPanelPrintScale, peerText, printedPanelLayout, PRINT_JACK, referenceSwitchPorts, type IoSubView, type PortLabelMode, type PrintedJack, PORT_LABEL_MODES } from "../../utils/ioMapping";
import { PORT_STATUSES, PORT_STATUS_STYLES } from "../../utils/switchPorts";
import { SIDE_NAMES } from "./Jack";
import { jackIconNode } from "./jackIcon";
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

const PRINT_FONT = "Inter, Helvetica, Arial, sans-serif";
// Inside a printed jack's cell (PRINT_JACK): the peer text above, the box with the connector icon,
// the port number, the peer text below.
const CELL = { box: { x: 13, y: 11, width: 26, height: 20 }, icon: { x: 16, y: 14, width: 20, height: 14 }, above: 8, number: 40, below: 49, text: 8 } as const;

/** One printed jack as vectors, so its texts are real text in the PDF. */
function PrintedJackSvg({ device, port, x, y, placement, model, signalTypes, choices, vlanColor }: PrintedJack & { device: Device; model: PortModel; signalTypes: PortTypeTable; choices: FrontPanelPrintChoices; vlanColor: string }) {
  const status = model.statusOf(device, port);
  const style = PORT_STATUS_STYLES[status];
  const statusFill = style.lightFill ?? style.fill;
  const fill = choices.subView === "vlan" ? vlanColor || "#ffffff" : statusFill;
  const peer = placement ? peerText(choices.portLabelMode, model.peerOf(device.id, port.id)) : "";
  const icon = jackIconNode(signalTypes, port, CELL.icon);
  const middle = PRINT_JACK.width / 2;
  return (
    <g data-role="io-print-jack" data-port-id={port.id} transform={`translate(${x} ${y})`}>
      {placement === "above" && peer !== "" && (
        <text x={middle} y={CELL.above} fontSize={CELL.text} textAnchor="middle" fill="#0f172a">
          {peer}
        </text>
      )}
      <rect {...CELL.box} rx={3} fill={fill} stroke={style.ring.startsWith("rgba") ? "#94a3b8" : style.ring} strokeWidth={1.5} />
      {icon && svgToReact(icon)}
      {choices.subView === "vlan" && <circle cx={CELL.box.x + CELL.box.width - 3.5} cy={CELL.box.y + 3.5} r={2.5} fill={statusFill} />}
      <text x={middle} y={CELL.number} fontSize={CELL.text} textAnchor="middle" fill="#334155">
        {port.label}
      </text>
      {placement === "below" && peer !== "" && (
        <text x={middle} y={CELL.below} fontSize={CELL.text} textAnchor="middle" fill="#0f172a">
          {peer}
        </text>
      )}
    </g>
  );
}

function SwitchSheet({ device, model, snapshot, choices, title, page, total }: { device: Device; model: PortModel; snapshot: ProjectBundle; choices: FrontPanelPrintChoices; title: string; page: number; total: number }) {
  const signalTypes = getPortTypes();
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
      <svg
        data-role="io-print-panel"
        data-pdf-vector=""
        data-device-id={device.id}
        data-scale={scale.toFixed(4)}
        width={layout.width * scale}
        height={layout.height * scale}
        viewBox={`0 0 ${layout.width} ${layout.height}`}
        fontFamily={PRINT_FONT}
        style={{ display: "block" }}
      >
        <rect x={0.5} y={0.5} width={layout.width - 1} height={layout.height - 1} rx={4} fill="#ffffff" stroke="#94a3b8" />
        <rect x={0} y={0} width={layout.width} height={4} fill={type.color ?? "#334155"} />
        {layout.sides.map(({ side, y }) => (
          <text key={side} x={PRINT_JACK.padding} y={y + 11} fontSize={11} fontWeight={600} fill="#0f172a">
            {
              // i18n-marked: SIDE_NAMES
              translate(SIDE_NAMES[side] ?? side)
            }
          </text>
        ))}
        {layout.jacks.map((jack) => (
          <PrintedJackSvg key={jack.port.id} {...jack} device={device} model={model} signalTypes={signalTypes} choices={choices} vlanColor={vlanColor(jack.port.id)} />
        ))}
      </svg>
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
  const { model, plan, leading, total } = printPlan(snapshot, scope);
  if (plan.pages.length === 0) return [];
  const pages: PageDescriptor[] = [];
  if (plan.sectionTitle) {
    pages.push(...coverAndIndexDescriptors({ prefix: "frontPanel", sectionTitle: plan.sectionTitle, titleBlock: snapshot.titleBlock, sheets: plan.pages.map((entry) => ({ label: entry.title, paper: "A3", orientation: "landscape" })) }).pages);
  }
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

/** The switches a scope prints, with their page numbers: the same for the PDF and the browser's print. */
function printPlan(snapshot: ProjectBundle, scope: FrontPanelScope) {
  const model = buildPortModel(snapshot.devices ?? [], snapshot.connections ?? []);
  const plan = frontPanelPagePlan(model.switches, scope, snapshot.zones ?? []);
  const front = plan.sectionTitle ? coverIndexPlan(plan.pages.length, readTitleBlock(snapshot.titleBlock).indexVariant) : null;
  return { model, plan, front, leading: front?.leading ?? 0, total: plan.pages.length + (front?.leading ?? 0) };
}

/** The pages of a scope as HTML for the browser's print (a print request of the frame, or the whole project). */
export function FrontPanelPrintSheets({ snapshot, scope, choices }: { snapshot: ProjectBundle; scope: FrontPanelScope; choices: FrontPanelPrintChoices }) {
  const { model, plan, front, leading, total } = printPlan(snapshot, scope);
  if (plan.pages.length === 0) return null;
  const block = readTitleBlock(snapshot.titleBlock);
  const entries = plan.pages.map((entry, index) => ({ label: entry.title, page: index + 1 + leading }));
  return (
    <div className="print-only" data-role="io-print-sheets">
      {front && plan.sectionTitle && (
        <>
          <div className="print-io-page">
            <CoverPage sectionTitle={plan.sectionTitle} titleBlock={block} />
          </div>
          {Array.from({ length: front.indexPages }, (_, n) => (
            <div className="print-io-page" key={`index-${n}`}>
              <IndexPage sectionTitle={plan.sectionTitle!} entries={entries.slice(n * front.entriesPerPage, (n + 1) * front.entriesPerPage)} ownPage={2 + n} totalPages={total} titleBlock={block} />
            </div>
          ))}
        </>
      )}
      <ProjectSnapshotProvider snapshot={snapshot}>
        {plan.pages.map((entry, index) => {
          const device = model.byId.get(entry.deviceId);
          return device ? (
            <div className="print-io-page" key={entry.deviceId}>
              <SwitchSheet device={device} model={model} snapshot={snapshot} choices={choices} title={entry.title} page={index + 1 + leading} total={total} />
            </div>
          ) : null;
        })}
      </ProjectSnapshotProvider>
    </div>
  );
}

/** The frame's print request data: which switches, and the view's sub-view and label mode it carried. */
export function frontPanelPrintOptions(request: unknown): { scope: FrontPanelScope; choices: FrontPanelPrintChoices } {
  const data = typeof request === "object" && request !== null ? (request as Record<string, unknown>) : {};
  return { scope: scopeOf(data.scope), choices: choicesOf(data) };
}
