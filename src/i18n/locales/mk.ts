import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Десктоп апликација",
  "App web": "Веб-апликација",
};

export default table;
