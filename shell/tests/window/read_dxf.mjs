// Reads a DXF file back with dxf-parser for the exports window test:
//   node read_dxf.mjs <file>
// Prints one line "DXF <json>": entities per layer and the texts of the cable layers.
import { readFileSync } from "node:fs";
import DxfParser from "dxf-parser";

const parsed = new DxfParser().parseSync(readFileSync(process.argv[2], "latin1"));
const layers = {};
for (const entity of parsed.entities) layers[entity.layer] = (layers[entity.layer] ?? 0) + 1;
const cableTexts = parsed.entities.filter((entity) => entity.type === "TEXT" && entity.layer.startsWith("CABLE-")).map((entity) => entity.text);
console.log(`DXF ${JSON.stringify({ layers, cableTexts })}`);
