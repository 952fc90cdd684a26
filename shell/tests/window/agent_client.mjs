// The agent of the agent access window test: the real Model Context Protocol client from Node,
// configured from the "Altri client (JSON)" text that the settings card shows with a new token.
// Also the agent of the proposals window test ("propose", one execute of the named plan).
//   node agent_client.mjs <session|status|refusals> <file holding that text>
//   node agent_client.mjs propose <file holding that text> <first|all>
// Prints one line "AGENT <json>" and ends; "AGENT {"failed": ...}" when something went wrong.
import { readFileSync } from "node:fs";
import http from "node:http";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const [mode, setupFile] = process.argv.slice(2);
const setup = JSON.parse(readFileSync(setupFile, "utf8")).mcpServers.zunta;
const url = new URL(setup.url);

// Every project the token reaches, each with its devices' labels: a project it should not reach
// would show up here.
const SCRIPT = [
  "const list = await projects.list();",
  "const seen = [];",
  "for (const p of list.items) {",
  "  const found = await devices.list({ ref: p.ref });",
  "  seen.push({ name: p.name, labels: found.items.map((d) => d.label) });",
  "}",
  "return seen;",
].join("\n");

// The proposals' plans, one execute each. `first` reads Villa Bianchi once and proposes two changes
// from that one read (once the first is approved the second no longer fits), sends the first again
// (the same key and content answer the first proposal) and proposes a new project; `all` reads the
// three projects again and proposes one change to each, for the approve-all run.
const PROPOSAL_PLANS = {
  first: [
    "const list = await projects.list();",
    "const ref = list.items.find((p) => p.name === 'Villa Bianchi').ref;",
    "const byId = Object.fromEntries((await devices.list({ ref })).items.map((d) => [d.id, d]));",
    "const sw = byId['dev-1-fx001'];",
    "const cam = byId['dev-2-fx002'];",
    "const first = {",
    "  idempotencyKey: 'window-first-1', target: { project: ref },",
    "  note: 'Switch rinominato, una telecamera e il suo cavo. <b>Da verificare</b>',",
    "  ops: [",
    "    { op: 'renameDevice', device: { id: sw.id }, label: 'Switch principale', expect: { label: sw.label } },",
    "    { op: 'addDevice', ref: 'cam', typeId: 'ptz-camera', x: 520, y: 80, label: 'Telecamera ingresso' },",
    "    { op: 'addConnection', ref: 'cable', from: { device: { id: sw.id }, port: 'uplink-1' }, to: { device: { ref: 'cam' }, port: 'lan' } },",
    "  ],",
    "};",
    "const brief = (r) => (r.ok ? { ok: true, state: r.state, duplicate: r.duplicate, effects: r.effects } : r);",
    "const a = await proposals.propose(first);",
    "const again = await proposals.propose(first);",
    "const b = await proposals.propose({",
    "  idempotencyKey: 'window-first-2', target: { project: ref }, note: 'Dalla stessa lettura',",
    "  ops: [{ op: 'renameDevice', device: { id: cam.id }, label: 'Telecamera sala grande', expect: { label: cam.label } }],",
    "});",
    "const c = await proposals.propose({",
    "  idempotencyKey: 'window-new-1', target: { newProject: { name: 'Sala conferenze' } },",
    "  ops: [",
    "    { op: 'createZone', ref: 'stage', name: 'Palco', code: 'PL' },",
    "    { op: 'addDevice', ref: 'sp', typeId: 'speaker-mono', x: 100, y: 100, label: 'Diffusore palco', zoneId: { ref: 'stage' } },",
    "  ],",
    "});",
    "return { first: brief(a), again: { ...brief(again), sameId: a.proposalId === again.proposalId }, second: brief(b), newProject: brief(c) };",
  ].join("\n"),
  all: [
    "const list = await projects.list();",
    "const out = {};",
    "for (const name of ['Villa Bianchi', 'Villa Neri', 'Villa Rossi']) {",
    "  const ref = list.items.find((p) => p.name === name).ref;",
    "  const d = (await devices.list({ ref })).items.find((x) => x.id === 'dev-3-fx003');",
    "  const r = await proposals.propose({",
    "    idempotencyKey: `window-all-${name.split(' ')[1]}`, target: { project: ref },",
    "    ops: [{ op: 'renameDevice', device: { id: d.id }, label: `${d.label} (rivisto)`, expect: { label: d.label } }],",
    "  });",
    "  out[name] = r.ok ? { ok: true, state: r.state } : r;",
    "}",
    "return out;",
  ].join("\n"),
};

async function propose(plan) {
  const code = PROPOSAL_PLANS[plan];
  if (code === undefined) throw new Error(`no plan ${plan}`);
  const client = new Client({ name: "zunta-window-test", version: "1.0.0" });
  await client.connect(new StreamableHTTPClientTransport(url, { requestInit: { headers: setup.headers } }));
  const run = await client.callTool({ name: "execute", arguments: { code } });
  const answer = JSON.parse(run.content[0].text);
  await client.close();
  return { isError: run.isError === true, answer: answer.result ?? answer.error };
}

async function session() {
  const client = new Client({ name: "zunta-window-test", version: "1.0.0" });
  await client.connect(new StreamableHTTPClientTransport(url, { requestInit: { headers: setup.headers } }));
  const { tools } = await client.listTools();
  const search = await client.callTool({ name: "search", arguments: { query: "list the devices of a project" } });
  const found = search.content[0].text;
  const run = await client.callTool({ name: "execute", arguments: { code: SCRIPT } });
  const answer = JSON.parse(run.content[0].text);
  await client.close();
  return {
    server: client.getServerVersion()?.name,
    tools: tools.map((tool) => ({ name: tool.name, described: (tool.description ?? "").length > 0, annotations: tool.annotations })),
    // The entries found, by their headings.
    search: { isError: search.isError === true, entries: found.split("\n").filter((line) => line.startsWith("## ")).map((line) => line.slice(3)) },
    execute: { isError: run.isError === true, answer: answer.result ?? answer.error },
  };
}

// One initialize sent by hand, so that the answer's status is what is seen.
function post(extraHeaders) {
  const body = JSON.stringify({
    jsonrpc: "2.0",
    id: 1,
    method: "initialize",
    params: { protocolVersion: "2025-06-18", capabilities: {}, clientInfo: { name: "zunta-window-test", version: "1.0.0" } },
  });
  return new Promise((resolve, reject) => {
    const request = http.request(
      {
        host: url.hostname,
        port: url.port,
        path: url.pathname,
        method: "POST",
        headers: {
          "content-type": "application/json",
          accept: "application/json, text/event-stream",
          "content-length": Buffer.byteLength(body),
          authorization: setup.headers.Authorization,
          ...extraHeaders,
        },
      },
      (response) => {
        let text = "";
        response.setEncoding("utf8");
        response.on("data", (chunk) => (text += chunk));
        response.on("end", () => resolve({ status: response.statusCode, error: response.statusCode === 200 ? null : text }));
      },
    );
    request.on("error", reject);
    request.end(body);
  });
}

const modes = {
  session,
  propose: () => propose(process.argv[4]),
  status: () => post({}),
  refusals: async () => ({
    origin: await post({ origin: "http://evil.example" }),
    host: await post({ host: `evil.example:${url.port}` }),
  }),
};

const deadline = setTimeout(() => {
  console.log(`AGENT ${JSON.stringify({ failed: "no answer within 90 s" })}`);
  process.exit(1);
}, 90_000);

try {
  console.log(`AGENT ${JSON.stringify(await modes[mode]())}`);
} catch (error) {
  console.log(`AGENT ${JSON.stringify({ failed: String(error?.message ?? error) })}`);
}
clearTimeout(deadline);
