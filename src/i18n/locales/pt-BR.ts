import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Aplicativo para desktop",
  "App web": "Aplicativo web",
};

export default table;
