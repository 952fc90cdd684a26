// Injected by the router window test into the test build's page. It opens the router's probe page
// (built from e2e/fixtures/router, served under /__router__/) in a frame over the whole window,
// lays out its generated schematic in the layout worker and on the page, and reports the outcome
// through the zuntaTest handler.
// The harness prepends the probe kit (probe_kit.js) and `globalThis.__zuntaProbe = { devices, cables }`.
(async () => {
  const { devices, cables } = globalThis.__zuntaProbe;
  const { check, report, results, waitFor } = globalThis.__zuntaProbeKit;

  await check("layout", async () => {
    const frame = document.createElement("iframe");
    frame.src = "/__router__/index.html";
    frame.style.cssText = "position:fixed;inset:0;width:100%;height:100%;border:0;z-index:2147483647;background:#f8fafc";
    document.body.append(frame);
    const probe = await waitFor(() => frame.contentWindow?.routerProbe, "the router's probe page", 30000);
    const outcome = await probe(devices, cables);
    return { ...outcome, workers: outcome.workers.map((w) => ({ name: w.name, script: w.url.split("/").slice(-2).join("/") })) };
  });
  report({ results });
})();
