import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Darbalaukio programa",
  "App web": "Žiniatinklio programa",
};

export default table;
