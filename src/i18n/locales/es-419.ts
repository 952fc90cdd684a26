import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Aplicación de escritorio",
  "App web": "Aplicación web",
};

export default table;
