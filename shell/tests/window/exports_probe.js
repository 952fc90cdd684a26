// Injected by the exports window test. On the application's first page it opens the exports probe
// page (embedded into the test build under /__test__/exports/), whose workspace shows a small
// project; there it works the export menu: the schematic's DXF, then the PDF of all zones, each
// saved where the native dialog says. It reports once the PDF job has ended.
(async () => {
  const { check, report, results, waitFor } = globalThis.__zuntaProbeKit;
  if (!location.pathname.startsWith("/__test__/exports/")) {
    location.assign("/__test__/exports/index.html?view=schematic");
    return;
  }
  await check("desktop", () => Boolean(window.__ZUNTA_DESKTOP__));
  const list = () => document.querySelector('[data-role="export-menu"] [role="menu"]');
  const openMenu = async () => {
    const button = await waitFor(() => document.querySelector('[data-role="export-menu"] button[aria-haspopup="menu"]'), "the export menu", 60000);
    if (!list()) button.click();
    return waitFor(list, "the menu's list");
  };
  await check("dxf", async () => {
    (await openMenu()).querySelector('[data-export="schematicDxf"]').click();
    return true;
  });
  await check("pdf", async () => {
    const menu = await openMenu();
    // The row's second button is its PDF.
    menu.querySelectorAll('[data-row="zones"] button')[1].click();
    const indicator = await waitFor(() => document.querySelector('[data-role="print-jobs"]'), "the jobs indicator");
    await waitFor(() => /completed|failed|cancelled/.test(indicator.getAttribute("data-status") ?? ""), "the job's end", 60000);
    return { status: indicator.getAttribute("data-status"), heading: indicator.querySelector('[data-role="print-job-heading"]')?.textContent };
  });
  report({ results });
})();
