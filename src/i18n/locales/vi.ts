import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Ứng dụng máy tính",
  "App web": "Ứng dụng web",
};

export default table;
