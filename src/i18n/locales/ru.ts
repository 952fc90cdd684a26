import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Настольное приложение",
  "App web": "Веб-приложение",
};

export default table;
