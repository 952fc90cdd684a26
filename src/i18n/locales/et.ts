import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Töölauarakendus",
  "App web": "Veebirakendus",
};

export default table;
