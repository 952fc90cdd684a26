import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Skrivebordsapp",
  "App web": "Webapp",
};

export default table;
