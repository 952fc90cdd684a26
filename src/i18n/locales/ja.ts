import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "デスクトップアプリ",
  "App web": "Webアプリ",
};

export default table;
