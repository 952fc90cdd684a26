// The cover page: `framed` (a sheet page holding the framed cover block) or a plain centred A3
// page. Its capture waits up to 30 s for file logos and fails when one cannot be loaded.
import { useCallback } from "react";
import { translate } from "../i18n";
import { readTitleBlock, type TitleBlock } from "../model/titleBlock";
import { framedCoverItems, framedCoverRect } from "../pdf/furniture/cover";
import { projectNameText, titleBlockData } from "../pdf/furniture/titleBlock";
import { registerPageWait } from "../pdf/export/readiness";
import { useOptionalProject } from "../provider/ProjectProvider";
import { sheetGeometry } from "../sheets/geometry";
import { ItemRenderer } from "./ItemRenderer";
import { useLogo } from "./logos";
import { waitForLogos } from "./pageModel";
import { SheetPage } from "./SheetPage";
import "./print.css";

const mm = (value: number) => `${value}mm`;

export interface CoverPageProps {
  sectionTitle: string;
  titleBlock?: TitleBlock | null;
}

export function CoverPage({ sectionTitle, titleBlock }: CoverPageProps) {
  const project = useOptionalProject();
  const block = readTitleBlock(titleBlock ?? project?.titleBlock);
  const data = titleBlockData(block);
  const organization = useLogo(block.logoDataUrl, block.logoFileId);
  const customer = useLogo(block.customerLogoDataUrl, block.customerLogoFileId);

  // The capture waits for the file logos; the browser's print simply shows what has loaded. The
  // wait is registered as the element attaches, before the pipeline asks for readiness.
  const organizationLoad = organization.load;
  const customerLoad = customer.load;
  const ref = useCallback(
    (node: HTMLDivElement | null) => (node ? registerPageWait(node, () => waitForLogos({ organization: organizationLoad, customer: customerLoad })) : undefined),
    [organizationLoad, customerLoad],
  );

  if (block.coverVariant === "framed") {
    const geometry = sheetGeometry({ paper: "A3", orientation: "landscape" });
    const rect = framedCoverRect(geometry);
    return (
      <SheetPage titleBlock={block} showTitleBlock={false} cornerContent={<></>} elementRef={ref}>
        <div style={{ position: "absolute", left: mm(rect.x - geometry.frame.x), top: mm(rect.y - geometry.frame.y), width: mm(rect.w), height: mm(rect.h) }}>
          <ItemRenderer items={framedCoverItems(data, sectionTitle, "A3")} images={{ logo: organization.url }} />
        </div>
      </SheetPage>
    );
  }

  const organizationName = data.organizationName.trim();
  return (
    <div ref={ref} className="print-a3-sheet print-cover" style={{ width: mm(420), height: mm(297) }}>
      <div className="print-cover-column">
        <div className="print-cover-section">{sectionTitle.toLocaleUpperCase()}</div>
        <div className="print-cover-project" style={{ marginTop: mm(9) }}>
          {projectNameText(data)}
        </div>
        <div style={{ marginTop: mm(11) }}>
          {customer.url ? (
            <img src={customer.url} alt="" style={{ maxHeight: mm(28), maxWidth: mm(140), objectFit: "contain" }} />
          ) : data.client.trim() ? (
            <div className="print-cover-client">{data.client}</div>
          ) : null}
        </div>
        {organization.url || organizationName ? (
          <div style={{ marginTop: mm(17) }}>
            <div className="print-cover-by">{translate("a cura di").toLocaleUpperCase()}</div>
            {organization.url ? (
              <img src={organization.url} alt="" style={{ marginTop: mm(3), maxHeight: mm(22), maxWidth: mm(120), objectFit: "contain" }} />
            ) : (
              <div className="print-cover-organization">{organizationName}</div>
            )}
          </div>
        ) : null}
      </div>
    </div>
  );
}
