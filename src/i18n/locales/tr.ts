import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Masaüstü uygulaması",
  "App web": "Web uygulaması",
};

export default table;
