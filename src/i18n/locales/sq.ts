import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Aplikacion desktop",
  "App web": "Aplikacion web",
};

export default table;
