import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Skrivbordsapp",
  "App web": "Webbapp",
};

export default table;
