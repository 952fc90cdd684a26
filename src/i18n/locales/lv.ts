import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Darbvirsmas lietotne",
  "App web": "Tīmekļa lietotne",
};

export default table;
