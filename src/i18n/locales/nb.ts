import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Skrivebordsapp",
  "App web": "Nettapp",
};

export default table;
