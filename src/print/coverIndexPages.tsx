// The cover and index pages in front of a document of several sheets, as page descriptors: the
// cover's HTML is mounted so its file logos load (the capture waits for them), then it is drawn as
// vectors; the index pages are vectors only.
import type { TitleBlock } from "../model/titleBlock";
import type { MountedVectorPage, PageDescriptor } from "../pdf/descriptors";
import { preparePdfImageOrNull } from "../pdf/export/images";
import { drawCoverPage } from "../pdf/furniture/cover";
import { coverAndIndexPages, type CoverIndexPlan } from "../pdf/furniture/coverIndex";
import { titleBlockData } from "../pdf/furniture/titleBlock";
import { readTitleBlock } from "../model/titleBlock";
import { sheetGeometry } from "../sheets/geometry";
import { CoverPage } from "./CoverPage";
import { loadLogoFile, type LogoLoader } from "./logos";
import { downloadProjectFileAsDataUrl } from "../cloud/projectFiles";

export interface CoverIndexDescriptorOptions {
  prefix: string;
  sectionTitle: string;
  titleBlock: TitleBlock | null | undefined;
  /** The document's sheets in order, with their index labels. */
  sheets: readonly { label: string; paper?: unknown; orientation?: unknown }[];
  loader?: LogoLoader;
}

async function logoUrl(dataUrl: string | null, fileId: string | null, loader: LogoLoader): Promise<string | null> {
  if (dataUrl) return dataUrl;
  return fileId ? loadLogoFile(fileId, loader) : null;
}

export function coverAndIndexDescriptors(options: CoverIndexDescriptorOptions): { plan: CoverIndexPlan; pages: PageDescriptor[] } {
  const block = readTitleBlock(options.titleBlock);
  const data = titleBlockData(block);
  const loader = options.loader ?? downloadProjectFileAsDataUrl;
  const { plan, pages } = coverAndIndexPages({
    prefix: options.prefix,
    sectionTitle: options.sectionTitle,
    coverVariant: block.coverVariant,
    indexVariant: block.indexVariant,
    titleBlock: data,
    sheets: options.sheets,
  });
  const cover: MountedVectorPage = {
    id: `${options.prefix}-cover`,
    kind: "cover",
    paper: plan.paper,
    orientation: plan.orientation,
    needsMountForVector: true,
    render: () => <CoverPage sectionTitle={options.sectionTitle} titleBlock={block} />,
    drawVector: async (doc) => {
      const [organizationLogo, clientLogo] = await Promise.all([
        logoUrl(block.logoDataUrl, block.logoFileId, loader).then(preparePdfImageOrNull),
        logoUrl(block.customerLogoDataUrl, block.customerLogoFileId, loader).then(preparePdfImageOrNull),
      ]);
      drawCoverPage(doc, {
        variant: block.coverVariant,
        sectionTitle: options.sectionTitle,
        titleBlock: data,
        geometry: sheetGeometry({ paper: plan.paper, orientation: plan.orientation }),
        organizationLogo,
        clientLogo,
      });
    },
  };
  return { plan, pages: [cover, ...pages.slice(1)] };
}
