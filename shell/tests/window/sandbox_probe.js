// Injected by the sandbox window test. On the application's first page it opens the sandbox probe
// page (embedded into the test build under /__test__/sandbox/), where agent scripts run in the
// QuickJS worker; it runs hostile scripts, each followed by one that looks for what the previous one
// left behind, then one that reads the fixture project, and reports.
(async () => {
  const { check, report, results, waitFor } = globalThis.__zuntaProbeKit;
  if (!location.pathname.startsWith("/__test__/sandbox/")) {
    location.assign("/__test__/sandbox/index.html");
    return;
  }
  await check("desktop", () => Boolean(window.__ZUNTA_DESKTOP__));
  const sandbox = await waitFor(() => window.__zuntaSandbox, "the sandbox probe", 60000);
  const clean = "return [typeof leaked, typeof ({}).polluted, typeof JSON.parse('1')];";
  const hostile = {
    loop: "globalThis.leaked = 1; while (true) {}",
    allocation: "Object.prototype.polluted = 1; const keep = []; for (;;) keep.push({ n: keep.length, s: 'x'.repeat(64) });",
    recursion: "const f = (n) => f(n + 1) + 1; return f(0);",
    hostCalls: "for (let i = 0; i < 501; i++) { try { projects.list(); } catch (e) {} } return 1;",
    largeResult: "return 'x'.repeat(262_143);",
    deepResult: "let v = 0; for (let i = 0; i < 65; i++) v = [v]; return v;",
    neverSettles: "await new Promise(() => {}); return 1;",
    replacedBuiltins:
      "JSON.parse = () => 0; String.prototype.slice = () => ''; const gone = delete globalThis.projects; const p = await projects.list(); return [gone, p.total, typeof __host];",
    logCalls: "for (let i = 0; i < 5_001; i++) console.log(i); return 1;",
  };
  // Filling the memory takes a few seconds on a busy machine: the bomb gets a deadline of a minute.
  const overrides = { allocation: { deadlineMs: 60000 } };
  for (const [name, code] of Object.entries(hostile)) {
    await check(name, () => sandbox.run(code, overrides[name]).then((outcome) => (outcome.ok ? outcome.result : { kind: outcome.kind, message: outcome.message })));
    await check(`${name}Then`, () => sandbox.run(clean).then((outcome) => (outcome.ok ? outcome.result : outcome.message)));
  }
  await check("reads", () =>
    sandbox
      .run(
        "const list = await projects.list(); const s = await projects.summary(); const hits = await search({ query: 'proiettore' });" +
          " return [list.items[0].name, s.counts.devices, hits.items.map((hit) => hit.item.product.model)];",
      )
      .then((outcome) => (outcome.ok ? outcome.result : outcome.message)),
  );
  report({ results });
})();
