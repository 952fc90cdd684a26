import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Desktopová aplikácia",
  "App web": "Webová aplikácia",
};

export default table;
