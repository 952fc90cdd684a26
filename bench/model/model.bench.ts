// Loading (parse + normalise) and saving (write back + stringify) a large project, each beside
// the plain JSON step on the same text, so the table shows what the model adds to it.
import { bench, describe } from "vitest";
import { liveRackUnits } from "../../src/library/deviceLibrary";
import { splitProjectBundle, writeProjectBundle } from "../../src/model/bundle";
import { normalizeProjectBundle, type NormalizeOptions } from "../../src/model/normalize";
import { generateProject } from "./generate";

const SIZE = { devices: 5_000, connections: 20_000 };
const options: NormalizeOptions = { liveRackUnits };

const text = JSON.stringify(generateProject(SIZE));
const parsed: unknown = JSON.parse(text);
const loaded = normalizeProjectBundle(parsed, options);
const { reducer, catalogs } = splitProjectBundle(loaded);

const settings = { time: 2_000, warmupTime: 300 };

console.log(
  `project: ${SIZE.devices} devices, ${SIZE.connections} cables, ${(text.length / 1_048_576).toFixed(1)} MiB of JSON`,
);

describe("load", () => {
  bench("JSON.parse", () => {
    JSON.parse(text);
  }, settings);
  bench("normalise (parsed document)", () => {
    normalizeProjectBundle(parsed, options);
  }, settings);
  bench("JSON.parse + normalise", () => {
    normalizeProjectBundle(JSON.parse(text), options);
  }, settings);
});

describe("save", () => {
  bench("JSON.stringify", () => {
    JSON.stringify(loaded);
  }, settings);
  bench("write back", () => {
    writeProjectBundle(reducer, catalogs);
  }, settings);
  bench("write back + JSON.stringify", () => {
    JSON.stringify(writeProjectBundle(reducer, catalogs));
  }, settings);
});
