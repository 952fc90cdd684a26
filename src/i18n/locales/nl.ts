import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Desktopapp",
  "App web": "Webapp",
};

export default table;
