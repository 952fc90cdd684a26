import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Εφαρμογή υπολογιστή",
  "App web": "Εφαρμογή web",
};

export default table;
