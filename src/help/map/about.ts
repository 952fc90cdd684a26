import type { HelpMap } from "../types";

const map: HelpMap = {
  features: [
    { id: "about.version", refs: [{ file: "src/components/Dashboard/AboutView", text: "Versione {0} · {1}{2}" }] },
    { id: "about.links", refs: [{ file: "src/components/Dashboard/AboutView", text: "legalDocLabel(\"privacy\"" }] },
    { id: "about.updates-link", requires: ["desktop", "not-store-build"], refs: [{ file: "src/components/Dashboard/AboutView", text: "onOpenUpdates &&" }] },
    { id: "about.licences", refs: [{ file: "src/components/Dashboard/AboutView", text: "Licenze di terze parti" }] },
  ],
};

export default map;
