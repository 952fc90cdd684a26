// Injected by the PDF window test. On the application's first page it opens the PDF probe page
// (embedded into the test build under /__test__/pdf/); there it runs the probe's export, whose save
// target the native dialog chooses and whose bytes the native file command writes, and reports.
(async () => {
  const { check, report, results, waitFor } = globalThis.__zuntaProbeKit;
  if (!location.pathname.startsWith("/__test__/pdf/")) {
    location.assign("/__test__/pdf/index.html");
    return;
  }
  await check("desktop", () => Boolean(window.__ZUNTA_DESKTOP__));
  const probe = await waitFor(() => window.__pdfProbe, "the PDF probe", 60000);
  await check("export", () => probe.run({ filename: "miramare.pdf" }));
  report({ results });
})();
