import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Application de bureau",
  "App web": "Application web",
};

export default table;
