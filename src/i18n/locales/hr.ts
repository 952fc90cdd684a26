import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Desktop aplikacija",
  "App web": "Web aplikacija",
};

export default table;
