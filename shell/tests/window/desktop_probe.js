// Injected by the desktop test into the test build's page (document end, application origin only).
// It exercises the page from the inside and reports one record through the zuntaTest handler.
// The harness prepends the probe kit (probe_kit.js) and
// `globalThis.__zuntaProbe = { phase, token, relayPort, agentToken }`.
(async () => {
  const { phase, token, relayPort, agentToken } = globalThis.__zuntaProbe;
  const { check, report, results, waitFor, bridge: loadBridge } = globalThis.__zuntaProbeKit;
  const text = (id) => document.querySelector(`[data-testid="${id}"]`)?.textContent ?? "";
  const idb = (mode, fn) =>
    new Promise((resolve, reject) => {
      const open = indexedDB.open("zunta-desktop-probe", 1);
      open.onupgradeneeded = () => open.result.createObjectStore("kv");
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const tx = open.result.transaction("kv", mode);
        const request = fn(tx.objectStore("kv"));
        tx.oncomplete = () => resolve(request.result);
        tx.onerror = () => reject(tx.error);
      };
    });

  await check("origin", () => location.origin);
  await check("desktopFlag", () => Object.isFrozen(window.__ZUNTA_DESKTOP__) && window.__ZUNTA_DESKTOP__.ipc);
  await check("policyEnforced", () => {
    const meta = document.querySelector('meta[http-equiv="Content-Security-Policy"]');
    if (!meta || !/connect-src 'self' [^;]*ipc:/.test(meta.content)) throw new Error("no policy admitting ipc:");
    try {
      eval("1");
    } catch (e) {
      return e instanceof EvalError || String(e);
    }
    throw new Error("eval ran: the policy is not enforced");
  });
  await check("pageRuntime", () => waitFor(() => text("runtime"), "the runtime label"));
  await check("pageVersion", () => waitFor(() => /\d/.test(text("version")) && text("version"), "the version"));

  const bridge = await loadBridge();
  await check("bridgeLoadedByPage", () => Boolean(bridge));

  if (bridge) {
    await check("version", () => bridge.invoke("plugin:app|version"));
    await check("notAllowed", () =>
      bridge.invoke("plugin:window|set_title", { title: "x" }).then(
        () => "resolved",
        (e) => e,
      ),
    );
    await check("channel", async () => {
      const count = 300;
      const channel = new bridge.Channel();
      const received = [];
      channel.onmessage = (m) => received.push(m);
      const sent = await bridge.invoke("plugin:zunta-test|channel_burst", { channel, count });
      await waitFor(() => received.length >= count, "channel messages");
      const inOrder = received.every((m, i) => m.i === i);
      return { sent, received: received.length, inOrder, text: received[0]?.text };
    });
    await check("rawBytes", async () => {
      const body = new Uint8Array(1 << 20);
      for (let i = 0; i < body.length; i++) body[i] = (i * 31 + 7) & 255;
      const answer = await bridge.invoke("plugin:zunta-test|echo_bytes", body, { headers: { "X-Zunta-Job": "job-7" } });
      const back = new Uint8Array(answer);
      const same = answer instanceof ArrayBuffer && back.length === body.length + 5 && body.every((b, i) => back[i] === b);
      return { same, tail: new TextDecoder().decode(back.subarray(body.length)) };
    });
  }

  if (bridge) {
    await check("dwgImport", async () => {
      const frame = (buffer) => {
        const n = new DataView(buffer).getUint32(0);
        const header = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, n)));
        return { n, header, payload: buffer.byteLength - 4 - n };
      };
      const job = (id) => ({ headers: { "x-zunta-job": id } });
      const small = frame(await bridge.invoke("dwg_import_local", new Uint8Array([1, 2, 3]), job("dwg-small")));
      const missing = await bridge.invoke("dwg_import_local", {}).then(() => "resolved", (e) => e);
      const badCancel = await bridge.invoke("dwg_import_cancel", { job: "bad id!" });
      // While the over-limit body is still on its way, a cancel is answered first.
      const order = [];
      const big = new Uint8Array(134217728 + 1);
      const over = bridge.invoke("dwg_import_local", big, job("dwg-big")).then((b) => (order.push("import"), frame(b)));
      const cancel = bridge.invoke("dwg_import_cancel", { job: "dwg-big" }).then((v) => (order.push("cancel"), v));
      const [overFrame, cancelled] = await Promise.all([over, cancel]);
      return { small, missing, badCancel, over: overFrame, cancelled, order };
    });
  }

  if (bridge && phase === 1) {
    // The agent relay, driven as the page drives it. The harness plays the agent: on the
    // `relayReady` message it sends one request with curl, then, once that is answered, a GET that
    // the relay refuses by itself; the second shows in the counters, which tells the page that the
    // first answer has been written and the relay may stop.
    await check("relay", async () => {
      const messages = [];
      const channel = new bridge.Channel();
      channel.onmessage = (m) => messages.push(m);
      const limits = { maxBodyBytes: 524288, maxResponseBytes: 2097152, requestTimeoutMs: 100000, maxInflight: 8 };
      const port = await bridge.invoke("mcp_relay_start", { port: relayPort, limits, onRequest: channel });
      const hash = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(agentToken));
      const digest = Array.from(new Uint8Array(hash), (b) => b.toString(16).padStart(2, "0")).join("");
      const tokensSet = await bridge.invoke("mcp_relay_set_tokens", { digests: [digest] });
      report({ relayReady: port });
      const request = await waitFor(() => messages.find((m) => m.type === "request"), "the agent's request", 60000);
      const responded = await bridge.invoke("mcp_relay_respond", {
        id: request.id,
        status: 200,
        headers: [
          ["Content-Type", "application/json"],
          ["Set-Cookie", "session=1"],
        ],
        body: JSON.stringify({ echo: JSON.parse(request.body) }),
      });
      let stats = null;
      await waitFor(async () => {
        stats = await bridge.invoke("mcp_relay_stats", {});
        return stats.rejectedMethod > 0;
      }, "the agent's second request", 60000);
      const stopped = await bridge.invoke("mcp_relay_stop", {});
      const afterStop = await bridge.invoke("mcp_relay_stats", {}).then(() => "resolved", (e) => e);
      return {
        port,
        tokensSet,
        request: { ...request, token: request.token === agentToken },
        responded,
        stats,
        stopped,
        afterStop,
        cancels: messages.filter((m) => m.type === "cancel").length,
      };
    });
  }

  await check("moduleWorker", () => {
    const worker = new Worker("/__test__/worker.js", { type: "module" });
    return new Promise((resolve, reject) => {
      worker.onmessage = (e) => resolve(e.data);
      worker.onerror = (e) => reject(new Error(e.message || "worker failed"));
      worker.postMessage(41);
    });
  });
  await check("wasmStreaming", async () => {
    const { instance } = await WebAssembly.instantiateStreaming(fetch("/__test__/add.wasm"));
    return instance.exports.add(2, 3);
  });

  await check("leavingRefused", async () => {
    const opened = window.open("https://example.invalid/", "_blank");
    const link = document.createElement("a");
    link.href = "https://example.invalid/away";
    document.body.append(link);
    link.click();
    link.remove();
    await new Promise((r) => setTimeout(r, 300));
    // Had the navigation gone through, this page would be gone and nothing would report.
    return { newWindow: opened !== null, origin: location.origin };
  });

  if (phase === 1) {
    await check("storageWritten", async () => {
      await idb("readwrite", (store) => store.put(token, "token"));
      localStorage.setItem("zunta-desktop-probe", token);
      // Written as the page goes away: closing the window must give the page this turn.
      addEventListener("pagehide", () => localStorage.setItem("zunta-desktop-probe-pagehide", token));
      return token;
    });
  } else {
    await check("storageKept", async () => ({
      indexedDB: await idb("readonly", (store) => store.get("token")),
      localStorage: localStorage.getItem("zunta-desktop-probe"),
      pagehide: localStorage.getItem("zunta-desktop-probe-pagehide"),
    }));
  }
  report({ phase, results });
})();
