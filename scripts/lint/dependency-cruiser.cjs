// The page's layering, checked by `npm run check:layers` (dependency-cruiser, run from the
// repository root). A module imports only from its own layer and the layers below it; type-only
// imports count too. Tests, fixtures and the fakes in `testing/` folders stand outside the layers
// (a test may build its state with any layer's help), but nothing in the application imports them.
//
// | layer    | folders of src/                                | what lives there                      |
// |----------|------------------------------------------------|---------------------------------------|
// | ground   | i18n, platform, model, data                    | languages, the shell bridge, the      |
// |          |                                                | document model; no React, no DOM in   |
// |          |                                                | the model                             |
// | domain   | library, utils, drawing, audit,                | pure rules over the model, each its   |
// |          | deviceRenderer, router, sheets, pdf,           | own folder (engines go here); no React|
// |          | organizations, symbols, schematic, goTo,       | at run time (type-only imports pass)  |
// |          | agentBatch, exports, backup, revisions, help   |                                       |
// | stores   | stores                                         | the open project's catalog lists      |
// | project  | project, storage, cloud, accounts, planModel,  | the reducer and history, browser      |
// |          | librarySync                                    | databases, the backend client, the    |
// |          |                                                | session; the floor-plan model, whose  |
// |          |                                                | operations write the stores and take  |
// |          |                                                | the project API; the user library's   |
// |          |                                                | sync store and product images         |
// | provider | provider, providers, agent, updates, support,  | the React owners of project, session, |
// |          | sync, drawingCloud, data/deviceDataRemoval     | theme; beside them the agent host,    |
// |          |                                                | the update flow, support reports, the |
// |          |                                                | cloud sync engine and drawings' files |
// |          |                                                | in the cloud                          |
// | views    | components, views, print                       | what the user sees and works; the     |
// |          |                                                | printed pages and their render host   |
// | frame    | App                                            | the application frame                 |
// | entry    | boot, testing, entry.ts, main.tsx              | start-up, probe apps of the browser   |
// |          |                                                | tests                                 |
//
// The agent host shares the provider's layer: the provider publishes its editor handle and committed
// state into `src/agent/`, and the agent reads the open project through them and the provider's
// plain modules (the bundle, the save state), never through a view or the frame. A new folder of
// src/ gets a row here before it can import anything.
const LAYERS = [
  ["ground", ["i18n", "platform", "model", "data"]],
  ["domain", ["library", "utils", "drawing", "audit", "deviceRenderer", "router", "sheets", "pdf", "organizations", "symbols", "schematic", "goTo", "agentBatch", "exports", "backup", "revisions", "help"]],
  ["stores", ["stores"]],
  ["project", ["project", "storage", "cloud", "accounts", "planModel", "librarySync", "governance"]],
  ["provider", ["provider", "providers", "agent", "updates", "support", "sync", "drawingCloud", "data/deviceDataRemoval"]],
  ["views", ["components", "views", "print"]],
  ["frame", ["App"]],
  ["entry", ["boot", "testing", "entry.ts", "main.tsx"]],
];

// Tests, fixtures and fakes: outside the layers.
const TEST_SUPPORT = "\\.(test|fixture)\\.tsx?$|/testing/";

const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
// A folder matches everything inside it; a file at the top of src/ only itself.
const member = (name) => (name.includes(".") ? `^src/${escape(name)}$` : `^src/${escape(name)}/`);
const anyOf = (names) => names.map(member).join("|");

// A folder inside another layer's folder (data/deviceDataRemoval) belongs to its own row only.
const nestedElsewhere = (folders) =>
  LAYERS.flatMap(([, others]) => others).filter((other) => !folders.includes(other) && folders.some((folder) => other.startsWith(`${folder}/`)));
const outside = (folders) => [TEST_SUPPORT, ...nestedElsewhere(folders).map(member)].join("|");

const layerRules = LAYERS.slice(0, -1).map(([name, folders], index) => ({
  name: `layer-${name}`,
  comment: `${name} (${folders.join(", ")}) imports nothing from the layers above it`,
  severity: "error",
  from: { path: anyOf(folders), pathNot: outside(folders) },
  to: { path: anyOf(LAYERS.slice(index + 1).flatMap(([, above]) => above)) },
}));

const REACT = "^node_modules/(@types/)?react(-dom)?/";
const plainLayers = LAYERS.filter(([name]) => name === "ground" || name === "domain").flatMap(([, folders]) => folders);

module.exports = {
  forbidden: [
    ...layerRules,
    {
      name: "model-without-platform",
      comment: "the document model knows nothing of the shell or the DOM",
      severity: "error",
      from: { path: member("model"), pathNot: TEST_SUPPORT },
      to: { path: member("platform") },
    },
    {
      name: "plain-typescript-below-the-stores",
      comment: "the ground and the domain modules run in Node and in workers: no React",
      severity: "error",
      from: { path: anyOf(plainLayers), pathNot: TEST_SUPPORT },
      // A type (the node a page descriptor renders) loads nothing.
      to: { path: REACT, dependencyTypesNot: ["type-only"] },
    },
    {
      name: "no-test-support-in-the-application",
      comment: "tests, fixtures and fakes are never part of what the page ships",
      severity: "error",
      from: { path: "^src/", pathNot: TEST_SUPPORT },
      to: { path: TEST_SUPPORT },
    },
    {
      name: "every-folder-has-a-layer",
      comment: "a new folder of src/ needs its row in LAYERS (scripts/lint/dependency-cruiser.cjs)",
      severity: "error",
      from: { path: "^src/", pathNot: `${anyOf(LAYERS.flatMap(([, folders]) => folders))}|${TEST_SUPPORT}|^src/[^/]+\\.d\\.ts$` },
      to: {},
    },
    {
      name: "no-circular",
      comment: "modules that load each other depend on evaluation order (a type or a lazy import is no cycle)",
      severity: "error",
      from: { path: "^src/" },
      to: { circular: true, viaOnly: { dependencyTypesNot: ["type-only", "dynamic-import"] } },
    },
  ],
  options: {
    doNotFollow: { path: "node_modules" },
    tsPreCompilationDeps: true,
    tsConfig: { fileName: "tsconfig.json" },
  },
};
