import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Asztali alkalmazás",
  "App web": "Webalkalmazás",
};

export default table;
