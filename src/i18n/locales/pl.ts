import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Aplikacja desktopowa",
  "App web": "Aplikacja internetowa",
};

export default table;
