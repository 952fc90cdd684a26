// The agent of the agent access window test: the real Model Context Protocol client from Node,
// configured from the "Altri client (JSON)" text that the settings card shows with a new token.
//   node agent_client.mjs <session|status|refusals> <file holding that text>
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
