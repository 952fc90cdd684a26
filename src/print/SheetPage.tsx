// The printed sheet page: frame with reference letters, header, body, legend, title block and
// footer, laid out in millimetres. The browser prints it directly and the PDF export captures it.
import type { CSSProperties, ReactNode, Ref } from "react";
import { translate } from "../i18n";
import type { TitleBlock } from "../model/titleBlock";
import { readTitleBlock } from "../model/titleBlock";
import { sheetText, stripTitleBlockItems, titleBlockData, revisionText, projectNameText, zoneSubtitle, type TitleBlockData } from "../pdf/furniture/titleBlock";
import { useOptionalProject } from "../provider/ProjectProvider";
import { legendRowCentre, type LegendStripLayout } from "../sheets/legendStrip";
import type { SheetGeometry } from "../sheets/geometry";
import { ItemRenderer } from "./ItemRenderer";
import { useLogo } from "./logos";
import { bandHeight, bottomReserve, moreText, pageSizeMm, resolvePageVariant, signalLegend, type PageOrientation, type SignalLegendEntry } from "./pageModel";
import "./print.css";

const mm = (value: number) => `${value}mm`;
const DASH = "—";
const LETTERS = ["A", "B", "C", "D", "E", "F", "G", "H", "I", "L"];
const NUMBERS = ["1", "2", "3", "4", "5", "6"];

export interface SheetPageProps {
  title?: string;
  subtitle?: string;
  zoneLabel?: string | null;
  pageInfo?: { current: number; total: number } | null;
  logoDataUrl?: string | null;
  logoFileId?: string | null;
  customerLogoDataUrl?: string | null;
  customerLogoFileId?: string | null;
  signalTypes?: readonly SignalLegendEntry[];
  /** Shown in place of the signal legend (an empty fragment hides it). */
  cornerContent?: ReactNode;
  legendStrip?: LegendStripLayout | null;
  showTitleBlock?: boolean;
  showFrame?: boolean;
  orientation?: PageOrientation;
  bodyAlign?: "center" | "top";
  bodyPaddingMm?: number;
  bodyPaddingRightMm?: number;
  bodyPaddingTopMm?: number;
  bodyPaddingBottomMm?: number;
  geometry?: SheetGeometry | null;
  titleBlockVariant?: string;
  bottomReserveMm?: number;
  /** The project's title block; the open project's (or snapshot's) when absent. */
  titleBlock?: TitleBlock | null;
  elementRef?: Ref<HTMLDivElement>;
  children?: ReactNode;
}

function Cell({ label, value, width, rule = true, flex }: { label: string; value: string; width?: number; rule?: boolean; flex?: boolean }) {
  return (
    <div className="print-tb-cell" style={{ width: width !== undefined ? mm(width) : undefined, flex: flex ? 1 : undefined, borderLeft: rule ? "0.35mm solid #000" : undefined }}>
      <div className="print-tb-label">{label.toLocaleUpperCase()}</div>
      <div className="print-tb-value">{value.trim() || DASH}</div>
    </div>
  );
}

function LogoCell({ url, width }: { url: string | null; width: number }) {
  return (
    <div className="print-tb-logo" style={{ width: mm(width), borderRight: "0.35mm solid #000" }}>
      {url ? <img src={url} alt="" style={{ maxHeight: "8mm", maxWidth: "90%", objectFit: "contain" }} /> : <span className="print-tb-placeholder">{translate("Logo")}</span>}
    </div>
  );
}

function TitleCell({ data }: { data: TitleBlockData }) {
  return (
    <div className="print-tb-title">
      <div className="print-tb-project">{projectNameText(data)}</div>
      {data.zoneLabel ? <div className="print-tb-zone">{zoneSubtitle(data.zoneLabel)}</div> : null}
    </div>
  );
}

function CompactTitleBlock({ data, logo }: { data: TitleBlockData; logo: string | null }) {
  const half = (180 - 26) / 2;
  return (
    <div className="print-title-block" style={{ right: mm(10), bottom: mm(10), width: mm(180), height: mm(25), borderTop: "0.35mm solid #000", borderLeft: "0.35mm solid #000" }}>
      <div style={{ display: "flex", height: mm(12), borderBottom: "0.35mm solid #000", boxSizing: "border-box" }}>
        <LogoCell url={logo} width={40} />
        <TitleCell data={data} />
        <Cell label={translate("Revisione")} value={revisionText(data)} width={26} />
      </div>
      <div style={{ display: "flex", height: mm(13) }}>
        <Cell label={translate("Cliente")} value={data.client} width={half} rule={false} />
        <Cell label={translate("Progettista")} value={data.drawnBy} width={half} />
        <Cell label={translate("Data")} value={data.date} width={26} />
      </div>
    </div>
  );
}

function WideTitleBlock({ data, logo }: { data: TitleBlockData; logo: string | null }) {
  return (
    <div className="print-title-block" style={{ left: mm(20), right: mm(10), bottom: mm(10), height: mm(13), borderTop: "0.35mm solid #000", display: "flex" }}>
      <LogoCell url={logo} width={35} />
      <TitleCell data={data} />
      <Cell label={translate("Cliente")} value={data.client} width={70} />
      <Cell label={translate("Progettista")} value={data.drawnBy} width={70} />
      <Cell label={translate("Revisione")} value={revisionText(data)} width={25} />
      <Cell label={translate("Data")} value={data.date} width={30} />
    </div>
  );
}

function ReferenceBands() {
  const band: CSSProperties = { position: "absolute", display: "flex", boxSizing: "border-box" };
  const cell = (label: string, i: number, vertical: boolean) => (
    <div key={i} className="print-ref-cell" style={{ flex: 1, [vertical ? "borderTop" : "borderLeft"]: i > 0 ? "0.35mm solid #000" : undefined }}>
      {label}
    </div>
  );
  return (
    <>
      <div style={{ ...band, left: mm(5), right: mm(5), top: 0, height: mm(5), borderBottom: "0.35mm solid #000" }}>{LETTERS.map((l, i) => cell(l, i, false))}</div>
      <div style={{ ...band, left: mm(5), right: mm(5), bottom: 0, height: mm(5), borderTop: "0.35mm solid #000" }}>{LETTERS.map((l, i) => cell(l, i, false))}</div>
      <div style={{ ...band, flexDirection: "column", left: 0, top: 0, bottom: 0, width: mm(5), borderRight: "0.35mm solid #000" }}>{NUMBERS.map((n, i) => cell(n, i, true))}</div>
      <div style={{ ...band, flexDirection: "column", right: 0, top: 0, bottom: 0, width: mm(5), borderLeft: "0.35mm solid #000" }}>{NUMBERS.map((n, i) => cell(n, i, true))}</div>
    </>
  );
}

function LegendStrip({ layout, fullWidth }: { layout: LegendStripLayout; fullWidth: boolean }) {
  const centre = (row: number) => legendRowCentre(row);
  return (
    <div className="print-legend-strip" style={{ bottom: 0, right: 0, left: fullWidth ? 0 : undefined, width: fullWidth ? undefined : mm(layout.width), height: mm(layout.height) }}>
      <div className="print-legend-strip-title" style={{ left: mm(layout.title.x), top: mm(centre(0) - 1.5), width: mm(layout.title.w) }}>
        {layout.title.text}
      </div>
      <div style={{ position: "absolute", left: mm(layout.title.x + layout.title.w + 2), top: mm(0.5), bottom: mm(0.5), width: mm(0.2), background: "#94a3b8" }} />
      {layout.separators.map((separator, i) => (
        <div key={i} style={{ position: "absolute", left: mm(separator.x - 0.1), top: mm(centre(separator.row) - 1.1), width: mm(0.2), height: mm(2.2), background: "#cbd5e1" }} />
      ))}
      {layout.items.map((item) => (
        <div key={item.id} className="print-legend-strip-item" style={{ left: mm(item.x), top: mm(1 + 3 * item.row), width: mm(item.w) }}>
          <span className="print-legend-dot" style={{ background: item.color }} />
          <span style={{ maxWidth: mm(item.textW) }}>{item.label}</span>
        </div>
      ))}
      {layout.more ? (
        <div className="print-legend-strip-more" style={{ left: mm(layout.more.x), top: mm(1 + 3 * layout.more.row) }}>
          {layout.more.text}
        </div>
      ) : null}
    </div>
  );
}

function SignalLegend({ types }: { types: readonly SignalLegendEntry[] }) {
  if (types.length === 0) return null;
  const { shown, more } = signalLegend(types);
  return (
    <div className="print-signal-legend">
      {shown.map((type) => (
        <div key={type.id} className="print-signal-legend-entry">
          <span className="print-legend-dot" style={{ background: type.color }} />
          <span>{type.label}</span>
        </div>
      ))}
      {more > 0 ? <div className="print-signal-legend-more">{moreText(more)}</div> : null}
    </div>
  );
}

export function SheetPage({ elementRef, ...props }: SheetPageProps) {
  const project = useOptionalProject();
  const block = readTitleBlock(props.titleBlock ?? project?.titleBlock);
  const orientation = props.orientation ?? props.geometry?.orientation ?? "landscape";
  const variant = resolvePageVariant({ geometry: props.geometry, override: props.titleBlockVariant, projectVariant: block.cartiglioVariant, orientation });
  const showTitleBlock = props.showTitleBlock ?? true;
  const showFrame = props.showFrame ?? true;
  const size = pageSizeMm(props.geometry, orientation);
  const data = titleBlockData(block, props.zoneLabel ?? null);
  const logo = useLogo(props.logoDataUrl ?? block.logoDataUrl, props.logoFileId ?? block.logoFileId);
  const customerLogo = useLogo(props.customerLogoDataUrl ?? block.customerLogoDataUrl, props.customerLogoFileId ?? block.customerLogoFileId);
  const reserve = bottomReserve(variant, showTitleBlock, props.bottomReserveMm ?? 0);
  const band = bandHeight(variant);
  const stripShown = showTitleBlock && variant === "strip";
  const frame = showFrame ? { left: 20, top: 10, right: 10, bottom: 10 } : { left: 10, top: 14, right: 10, bottom: 10 };
  const frameWidth = size.width - 30;

  const padding = props.bodyPaddingMm !== undefined ? mm(props.bodyPaddingMm) : "10px";
  const bodyStyle: CSSProperties = {
    padding,
    paddingRight: props.bodyPaddingRightMm !== undefined ? mm(props.bodyPaddingRightMm) : undefined,
    paddingTop: props.bodyPaddingTopMm !== undefined ? mm(props.bodyPaddingTopMm) : undefined,
    paddingBottom: props.bodyPaddingBottomMm !== undefined ? mm(props.bodyPaddingBottomMm) : undefined,
    justifyContent: props.bodyAlign === "top" ? "flex-start" : "center",
  };

  let legend: ReactNode = null;
  if (props.legendStrip) legend = <LegendStrip layout={props.legendStrip} fullWidth={showTitleBlock && band !== null} />;
  else if (props.cornerContent !== undefined) legend = props.cornerContent;
  else legend = <SignalLegend types={props.signalTypes ?? []} />;

  return (
    <div ref={elementRef} className="print-a3-sheet" data-variant={variant} style={{ width: mm(size.width), height: mm(size.height) }}>
      <header className="print-sheet-header" style={{ left: mm(frame.left), right: mm(10), height: mm(showFrame ? 10 : 14) }}>
        {logo.url ? <img src={logo.url} alt="" className="print-header-logo" style={{ maxHeight: mm(showFrame ? 7 : 14) }} /> : null}
        <div className="print-header-titles">
          <div className="print-header-title">
            {props.title}
            {!showTitleBlock && props.zoneLabel ? ` — ${translate("Zona: {0}", [props.zoneLabel])}` : null}
          </div>
          {props.subtitle ? <div className="print-header-subtitle">{props.subtitle}</div> : null}
        </div>
        {!showTitleBlock && customerLogo.url ? <img src={customerLogo.url} alt="" className="print-header-customer-logo" /> : null}
      </header>
      <div className="print-sheet-frame" style={{ left: mm(frame.left), top: mm(frame.top), right: mm(frame.right), bottom: mm(frame.bottom), border: showFrame ? "0.35mm solid #000" : undefined }}>
        {showFrame ? <ReferenceBands /> : null}
        <div className="print-usable-area" style={{ bottom: mm(reserve) }}>
          <div className="print-sheet-body" style={bodyStyle}>
            {props.children}
          </div>
          {legend}
        </div>
      </div>
      {showTitleBlock && variant === "compact" ? <CompactTitleBlock data={data} logo={logo.url} /> : null}
      {showTitleBlock && variant === "wide" ? <WideTitleBlock data={data} logo={logo.url} /> : null}
      {stripShown ? (
        <div className="print-title-block" style={{ left: mm(20), bottom: mm(10), width: mm(frameWidth), height: mm(20) }}>
          <ItemRenderer items={stripTitleBlockItems(frameWidth, data, props.pageInfo ? sheetText(props.pageInfo.current, props.pageInfo.total) : "")} images={{ logo: logo.url }} />
        </div>
      ) : null}
      {props.pageInfo && !stripShown ? (
        <footer className="print-sheet-footer">{translate("Foglio {0} di {1}", [props.pageInfo.current, props.pageInfo.total])}</footer>
      ) : null}
    </div>
  );
}
