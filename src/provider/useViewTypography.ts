// The text sizes and colours of one view in the open project (inside a print snapshot: the
// snapshot's), resolved again only when that view's stored entry changes; outside a provider, the
// defaults.
import { useMemo } from "react";
import { resolveTypographyEntry, typographyEntry, type ResolvedTypography, type TypographyViewKey } from "../utils/viewTypography";
import { useOptionalProject } from "./ProjectProvider";

export function useViewTypography(viewKey: TypographyViewKey): ResolvedTypography {
  const entry = typographyEntry(useOptionalProject()?.titleBlock, viewKey);
  return useMemo(() => resolveTypographyEntry(viewKey, entry), [viewKey, entry]);
}
