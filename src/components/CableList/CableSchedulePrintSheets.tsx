// The printed cable schedule as sheets of the page, for the browser's print: the same pages,
// texts, cover and index as the PDF, A3 landscape.
import { coverIndexPlan, entryPage } from "../../pdf/furniture/coverIndex";
import type { ProjectBundle } from "../../model/bundle";
import { readTitleBlock } from "../../model/titleBlock";
import { CoverPage } from "../../print/CoverPage";
import { IndexPage } from "../../print/IndexPage";
import { useLogo } from "../../print/logos";
import { translate } from "../../i18n";
import type { PdfScope } from "../../exports/pageBuilders";
import { cellText, columnLabel, matchingRule, NUMBER_COLUMNS } from "./cableColumns";
import { ruleCellStyle } from "./cableSchedule";
import { printedSchedule, readCableListScope } from "./PrintCableSchedule";
import { countLine, groupHeaderText, pageZones } from "./schedulePages";
import "./cableList.css";

export function CableSchedulePrintSheets({ snapshot, scope }: { snapshot: ProjectBundle; scope: PdfScope }) {
  const schedule = printedSchedule(snapshot, readCableListScope(scope));
  const block = readTitleBlock(snapshot.titleBlock);
  const organization = useLogo(block.logoDataUrl, block.logoFileId);
  const customer = useLogo(block.customerLogoDataUrl, block.customerLogoFileId);
  const { pages, columns } = schedule;
  const front = pages.length > 1 ? coverIndexPlan(pages.length, block.indexVariant, { paper: "A3", orientation: "landscape" }) : null;
  const leading = front?.leading ?? 0;
  const total = pages.length + leading;
  const entries = front ? pages.map((items, index) => ({ label: pageZones(items), page: entryPage(front, index) })) : [];
  const widths = columns.reduce((sum, column) => sum + column.width, 0) || 1;
  return (
    <>
      {front && (
        <>
          <div className="print-a3-sheet">
            <CoverPage sectionTitle={schedule.title} titleBlock={block} />
          </div>
          {Array.from({ length: front.indexPages }, (_, n) => (
            <div className="print-a3-sheet" key={`index-${n}`}>
              <IndexPage sectionTitle={schedule.title} entries={entries.slice(n * front.entriesPerPage, (n + 1) * front.entriesPerPage)} ownPage={2 + n} totalPages={total} titleBlock={block} />
            </div>
          ))}
        </>
      )}
      {pages.map((items, index) => {
        let data = 0;
        return (
          <div key={index} className="print-a3-sheet cable-print-sheet" data-role="cable-print-sheet" style={{ width: "420mm", height: "297mm" }}>
            <header className="cable-print-header">
              {organization.url && <img className="print-header-logo" src={organization.url} alt="" />}
              <div>
                <div className="print-header-title">{schedule.title}</div>
                {schedule.subtitle && <div className="print-header-subtitle">{schedule.subtitle}</div>}
              </div>
              {customer.url && <img className="print-header-customer-logo" src={customer.url} alt="" />}
            </header>
            {index === 0 && <div className="cable-print-count">{countLine(schedule.rows, columns.length, index + 1 + leading, total)}</div>}
            <table className="cable-print-table">
              <colgroup>
                {columns.map((column) => (
                  <col key={column.key} style={{ width: `${(column.width / widths) * 100}%` }} />
                ))}
              </colgroup>
              <thead>
                <tr>
                  {columns.map((column) => (
                    <th key={column.key} className={NUMBER_COLUMNS.has(column.key) ? "number" : undefined}>
                      {columnLabel(column)}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {items.map((item, itemIndex) => {
                  if (item.kind === "group")
                    return (
                      <tr key={itemIndex} className="cable-print-group">
                        <td colSpan={Math.max(1, columns.length)}>{groupHeaderText(item)}</td>
                      </tr>
                    );
                  data += 1;
                  const style = ruleCellStyle(matchingRule(item.row, schedule.rules));
                  return (
                    <tr key={itemIndex} className={data % 2 === 0 ? "zebra" : undefined}>
                      {columns.map((column) => (
                        <td key={column.key} className={NUMBER_COLUMNS.has(column.key) ? "number" : undefined} style={style}>
                          {cellText(item.row, column)}
                        </td>
                      ))}
                    </tr>
                  );
                })}
              </tbody>
            </table>
            <div className="cable-print-page">{translate("Foglio {0} di {1}", [String(index + 1 + leading), String(total)])}</div>
          </div>
        );
      })}
    </>
  );
}
