import type { TranslationTable } from "../runtime";

const table: TranslationTable = {
  "App desktop": "אפליקציית מחשב",
  "App web": "אפליקציית אינטרנט",
};

export default table;
