import type { TranslationTable } from "../runtime";

const table: TranslationTable = {};

export default table;
