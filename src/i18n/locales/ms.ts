import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Aplikasi desktop",
  "App web": "Aplikasi web",
};

export default table;
