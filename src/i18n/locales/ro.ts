import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Aplicație desktop",
  "App web": "Aplicație web",
};

export default table;
