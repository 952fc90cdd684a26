import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "تطبيق سطح المكتب",
  "App web": "تطبيق ويب",
};

export default table;
