import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Desktop-App",
  "App web": "Web-App",
};

export default table;
