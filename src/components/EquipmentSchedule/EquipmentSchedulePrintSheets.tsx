// The equipment schedule's pages for the browser's print: the same rows, columns and 40-row pages
// as the PDF, on sheet pages without frame or title block.
import { translate, translatePlural } from "../../i18n";
import type { ProjectBundle } from "../../model/bundle";
import { readTitleBlock } from "../../model/titleBlock";
import { SheetPage } from "../../print/SheetPage";
import { cellText, printedColumns, schedulePages } from "../../utils/equipmentSchedule";
import { scheduleRowsOf } from "./PrintEquipmentSchedule";
import "./equipmentSchedule.css";

export function EquipmentSchedulePrintSheets({ snapshot }: { snapshot: ProjectBundle }) {
  const rows = scheduleRowsOf(snapshot);
  const pages = schedulePages(rows);
  if (pages.length === 0) return null;
  const columns = printedColumns();
  const block = readTitleBlock(snapshot.titleBlock);
  const subtitle = [block.projectName, block.client].map((part) => part.trim()).filter((part) => part !== "").join(" — ");
  return (
    <div className="print-only" data-role="equipment-schedule-print-sheets">
      {pages.map((pageRows, index) => (
        <SheetPage
          key={index}
          title="Equipment Schedule"
          subtitle={subtitle || undefined}
          titleBlock={snapshot.titleBlock}
          showTitleBlock={false}
          showFrame={false}
          bodyAlign="top"
          cornerContent={<></>}
          pageInfo={{ current: index + 1, total: pages.length }}
        >
          {index === 0 ? (
            <div className="schedule-print-count">{translatePlural(rows.length, "{n} voce · pag. {0}/{1}", "{n} voci · pag. {0}/{1}", ["1", String(pages.length)])}</div>
          ) : null}
          <table className="schedule-print-table">
            <colgroup>
              {columns.map((column) => (
                <col key={column.key} style={{ width: `${column.percent}%` }} />
              ))}
            </colgroup>
            <thead>
              <tr>
                {columns.map((column) => (
                  <th key={column.key}>
                    {
                      // i18n-marked: the headings of SCHEDULE_COLUMNS
                      translate(column.heading)
                    }
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {pageRows.map((row) => (
                <tr key={row.id}>
                  {columns.map((column) => (
                    <td key={column.key}>{cellText(row, column.key)}</td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
        </SheetPage>
      ))}
    </div>
  );
}
