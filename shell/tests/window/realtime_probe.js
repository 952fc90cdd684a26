// Injected by the realtime window test into the test build's page: from the page's own origin (the
// program's scheme) it signs up at the backend stand-in, accepts the current terms, creates a
// cloud project, joins its events topic over ws:// and saves it; the event of its own save must
// come back on the socket. One record goes back through zuntaTest.
// The harness prepends the probe kit (probe_kit.js) and
// `globalThis.__zuntaProbe = { api, key, email, password }`.
(async () => {
  const { api, key, email, password } = globalThis.__zuntaProbe;
  const { check, report, results, waitFor } = globalThis.__zuntaProbeKit;
  let token = null;
  let userId = null;
  let projectId = null;
  const call = async (method, path, body, extra = {}) => {
    const res = await fetch(`${api}${path}`, {
      method,
      headers: { apikey: key, authorization: `Bearer ${token ?? key}`, "content-type": "application/json", ...extra },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await res.text();
    if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${text}`);
    return text ? JSON.parse(text) : null;
  };

  await check("origin", () => location.protocol);

  await check("signUp", async () => {
    const session = await call("POST", "/auth/v1/signup", { email, password, data: {}, gotrue_meta_security: {} });
    token = session.access_token;
    userId = session.user.id;
    const [terms] = await call("POST", "/rest/v1/rpc/get_current_terms", {});
    if (terms) await call("POST", "/rest/v1/rpc/accept_current_terms", { p_version: terms.version, p_content_sha256: terms.content_sha256 });
    return typeof token === "string";
  });

  await check("project", async () => {
    projectId = crypto.randomUUID();
    const [row] = await call(
      "POST",
      "/rest/v1/projects?select=id,cloud_revision",
      { id: projectId, owner_id: userId, name: "Desktop realtime", project_bundle: { devices: [] }, schema_version: 2 },
      { prefer: "return=representation" },
    );
    return row.cloud_revision;
  });

  await check("ownEvent", async () => {
    const topic = `realtime:project-events:${projectId}`;
    const socket = new WebSocket(`${api.replace(/^http/, "ws")}/realtime/v1/websocket?apikey=${encodeURIComponent(key)}&vsn=2.0.0`);
    const frames = [];
    socket.onmessage = (message) => typeof message.data === "string" && frames.push(JSON.parse(message.data));
    await new Promise((resolve, reject) => {
      socket.onopen = resolve;
      socket.onerror = () => reject(new Error("the socket did not open"));
    });
    const binding = { event: "INSERT", schema: "public", table: "project_change_events", filter: `project_id=eq.${projectId}` };
    socket.send(JSON.stringify(["1", "1", topic, "phx_join", { config: { postgres_changes: [binding], private: false }, access_token: token }]));
    const reply = await waitFor(() => frames.find((f) => f[1] === "1" && f[3] === "phx_reply"), "the join's reply");
    if (reply[4].status !== "ok") throw new Error(`join refused: ${JSON.stringify(reply[4])}`);
    const [saved] = await call("POST", "/rest/v1/rpc/save_project_revision", {
      p_project_id: projectId,
      p_expected_revision: 1,
      p_project_bundle: { devices: [] },
      p_client_id: "desktop-probe",
      p_client_type: "desktop",
    });
    const change = await waitFor(() => frames.find((f) => f[3] === "postgres_changes"), "the event of the save");
    socket.close();
    const record = change[4].data.record;
    return { saved: saved.new_revision, revision: record.project_revision, clientId: record.client_id, joinRef: change[0] };
  });

  report({ results });
})();
