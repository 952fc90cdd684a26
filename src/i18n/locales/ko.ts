import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "데스크톱 앱",
  "App web": "웹 앱",
};

export default table;
