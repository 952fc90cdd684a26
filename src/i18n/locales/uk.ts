import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Настільний застосунок",
  "App web": "Вебзастосунок",
};

export default table;
