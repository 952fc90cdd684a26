import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "برنامه دسکتاپ",
  "App web": "برنامه وب",
};

export default table;
