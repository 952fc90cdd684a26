import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "Skjáborðsforrit",
  "App web": "Vefforrit",
};

export default table;
