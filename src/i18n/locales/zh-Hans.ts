import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "桌面应用",
  "App web": "网页应用",
};

export default table;
