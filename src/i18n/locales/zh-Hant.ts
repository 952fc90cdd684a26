import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "桌面應用程式",
  "App web": "網頁應用程式",
};

export default table;
