import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "डेस्कटॉप ऐप",
  "App web": "वेब ऐप",
};

export default table;
