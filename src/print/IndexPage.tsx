// The index page: `tabular` (a strip title block sheet holding the tabular index) or a plain A3
// list in up to three columns.
import { translate } from "../i18n";
import { readTitleBlock, type TitleBlock } from "../model/titleBlock";
import { indexTitle, tabularIndexItems, tabularIndexRect } from "../pdf/furniture/indexPages";
import { revisionText, titleBlockData } from "../pdf/furniture/titleBlock";
import { useOptionalProject } from "../provider/ProjectProvider";
import { sheetGeometry } from "../sheets/geometry";
import { ItemRenderer } from "./ItemRenderer";
import { indexEntries, standardIndexColumns, type IndexPageEntry } from "./pageModel";
import { SheetPage } from "./SheetPage";
import "./print.css";

const mm = (value: number) => `${value}mm`;

export interface IndexPageProps {
  sectionTitle: string;
  entries: readonly IndexPageEntry[];
  showTitleBlockDetails?: boolean;
  startPage?: number;
  ownPage?: number;
  totalPages?: number;
  titleBlock?: TitleBlock | null;
}

export function IndexPage(props: IndexPageProps) {
  const project = useOptionalProject();
  const block = readTitleBlock(props.titleBlock ?? project?.titleBlock);
  const data = titleBlockData(block);
  const entries = indexEntries(props.entries, props.startPage ?? 2);
  const ownPage = props.ownPage ?? 1;
  const total = props.totalPages ?? entries.length + 1;

  if (block.indexVariant === "tabular") {
    const geometry = sheetGeometry({ paper: "A3", orientation: "landscape", variant: "strip" });
    const rect = tabularIndexRect(geometry);
    return (
      <SheetPage
        titleBlock={block}
        title={indexTitle(props.sectionTitle)}
        zoneLabel={translate("Indice")}
        pageInfo={{ current: ownPage, total }}
        titleBlockVariant="strip"
        cornerContent={<></>}
      >
        <div style={{ position: "absolute", left: mm(rect.x - geometry.frame.x), top: mm(rect.y - geometry.frame.y), width: mm(rect.w), height: mm(rect.h) }}>
          <ItemRenderer items={tabularIndexItems(rect.w, rect.h, entries, revisionText(data))} />
        </div>
      </SheetPage>
    );
  }

  const columns = standardIndexColumns(entries.length);
  const details: [string, string][] = [
    [translate("Cliente"), data.client],
    [translate("Progettista"), data.drawnBy],
    [translate("Revisione"), revisionText(data)],
    [translate("Data"), data.date],
  ];
  return (
    <div className="print-a3-sheet print-index" style={{ width: mm(420), height: mm(297) }} data-columns={columns}>
      <div className="print-index-title">{indexTitle(props.sectionTitle).toLocaleUpperCase()}</div>
      {props.showTitleBlockDetails ? (
        <div className="print-index-details">
          {details.map(([label, value]) => (
            <div key={label}>
              <div className="print-index-detail-label">{label}</div>
              <div className="print-index-detail-value">{value.trim() || "—"}</div>
            </div>
          ))}
        </div>
      ) : null}
      <div className="print-index-entries" style={{ columnCount: columns, columnGap: mm(12) }}>
        {entries.map((entry, i) => (
          <div key={i} className="print-index-entry">
            <span className="print-index-page">{translate("Pag {0}", [entry.page])}</span> <span>{entry.label}</span>
          </div>
        ))}
      </div>
      <div className="print-index-footer">{translate("Pag {0} di {1}", [ownPage, total])}</div>
    </div>
  );
}
