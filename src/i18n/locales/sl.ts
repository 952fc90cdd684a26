import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Namizna aplikacija",
  "App web": "Spletna aplikacija",
};

export default table;
