import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Aplicação para computador",
  "App web": "Aplicação web",
};

export default table;
