import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Desktopová aplikace",
  "App web": "Webová aplikace",
};

export default table;
