import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Työpöytäsovellus",
  "App web": "Verkkosovellus",
};

export default table;
