// Injected by the device layout window test into the test build's page. It signs up, creates a
// project, opens the Device Layout view and imports through "+ Importa disegno": the scripted open
// dialog answers a DXF first (imported and active), then a DWG, whose dialog's local choice goes
// to the program's real local converter. One record goes back through zuntaTest.
// The harness prepends the probe kit (probe_kit.js) and
// `globalThis.__zuntaProbe = { email, password, projectName, termsVersion }`.
(async () => {
  const { email, password, projectName, termsVersion } = globalThis.__zuntaProbe;
  const kit = globalThis.__zuntaProbeKit;
  const { check, report, results, waitFor, one, button, type, shown } = kit;

  await check("signedUp", async () => {
    await kit.signUp(email, password, termsVersion);
    return true;
  });

  await check("view", async () => {
    await kit.createProject(projectName);
    one('[data-view-id="deviceLayout"]').click();
    await shown('[data-testid="device-layout-page"]', "the device layout view");
    return one('[data-testid="drawing-count"]')?.textContent;
  });

  await check("dxf", async () => {
    one('[data-testid="import-drawing"]').click();
    await waitFor(() => one('[data-testid="drawing-count"]')?.textContent === "Disegni (1)" || one('[data-testid="import-error"]'), "the imported drawing", 30000);
    const refused = one('[data-testid="import-error"]');
    if (refused) throw new Error(`import error: ${refused.textContent}`);
    const page = one('[data-testid="device-layout-page"]');
    await waitFor(() => page.getAttribute("data-active-drawing"), "the drawing made active");
    const name = one('[data-testid="drawing-row"] .device-layout-drawing-name')?.textContent;
    const layers = await waitFor(() => {
      const rows = [...document.querySelectorAll('[data-testid="layer-row"]')].map((row) => row.getAttribute("data-layer"));
      return rows.length > 0 && rows;
    }, "the drawing's layers");
    return { name, tool: page.getAttribute("data-tool"), layers, error: one('[data-testid="import-error"]')?.textContent ?? null };
  });

  await check("dwg", async () => {
    one('[data-testid="import-drawing"]').click();
    const dialog = await shown('[data-testid="dwg-import-dialog"]', "the DWG dialog");
    const title = dialog.getAttribute("aria-label");
    one('[data-testid="dwg-local"]').click();
    const error = await waitFor(() => one('[data-testid="dwg-error"]')?.textContent, "the local converter's answer", 30000);
    return { title, error, drawings: one('[data-testid="drawing-count"]')?.textContent };
  });

  report({ results });
})();
