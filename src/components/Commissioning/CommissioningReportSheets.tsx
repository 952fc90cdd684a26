// The printed commissioning report as sheets of the page, for the browser's print: the same report
// and texts as the PDF pages, A3 landscape, 36 devices a sheet, counts only.
import { translate } from "../../i18n";
import { readTitleBlock } from "../../model/titleBlock";
import type { ProjectBundle } from "../../model/bundle";
import { useLogo } from "../../print/logos";
import { commissioningReportOf } from "./PrintCommissioning";
import "./commissioning.css";

const WIDTHS = ["34%", "22%", "22%", "22%"];

export function CommissioningReportSheets({ snapshot }: { snapshot: ProjectBundle }) {
  const { report, subtitle } = commissioningReportOf(snapshot);
  const block = readTitleBlock(snapshot.titleBlock);
  const organization = useLogo(block.logoDataUrl, block.logoFileId);
  const customer = useLogo(block.customerLogoDataUrl, block.customerLogoFileId);
  const total = report.pages.length;
  const headers = [translate("Dispositivo"), translate("Categoria"), translate("Zona"), translate("Stato commissioning")];
  return (
    <>
      {report.pages.map((rows, index) => (
        <div key={index} className="print-a3-sheet commissioning-report-sheet" data-role="commissioning-report-sheet" style={{ width: "420mm", height: "297mm" }}>
          <header className="commissioning-report-header">
            {organization.url && <img className="print-header-logo" src={organization.url} alt="" />}
            <div>
              <div className="print-header-title">Commissioning</div>
              {subtitle && <div className="print-header-subtitle">{subtitle}</div>}
            </div>
            {customer.url && <img className="print-header-customer-logo" src={customer.url} alt="" />}
          </header>
          {index === 0 && (
            <div className="commissioning-report-counts">
              <div className="commissioning-report-summary">{report.summary}</div>
              {report.chipRows.map((row) => (
                <div key={row.label} className="commissioning-report-chips">
                  <span className="commissioning-report-chips-label">{row.label}</span>
                  {row.chips.map((chip, chipIndex) => (
                    <span key={chipIndex} className="commissioning-report-chip">
                      {chip}
                    </span>
                  ))}
                </div>
              ))}
            </div>
          )}
          <table className="commissioning-report-table">
            <colgroup>
              {WIDTHS.map((width, column) => (
                <col key={column} style={{ width }} />
              ))}
            </colgroup>
            <thead>
              <tr>
                {headers.map((header) => (
                  <th key={header}>{header}</th>
                ))}
              </tr>
            </thead>
            <tbody>
              {rows.map((row, rowIndex) => (
                <tr key={rowIndex}>
                  {row.map((text, cellIndex) => (
                    <td key={cellIndex}>{text}</td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
          <div className="commissioning-report-page">{translate("Foglio {0} di {1}", [String(index + 1), String(total)])}</div>
        </div>
      ))}
    </>
  );
}
