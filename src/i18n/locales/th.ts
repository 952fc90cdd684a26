import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "แอปเดสก์ท็อป",
  "App web": "เว็บแอป",
};

export default table;
