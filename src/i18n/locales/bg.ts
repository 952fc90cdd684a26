import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Настолно приложение",
  "App web": "Уеб приложение",
};

export default table;
