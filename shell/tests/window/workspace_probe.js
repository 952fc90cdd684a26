// Injected by the workspace window test into the test build's page. It goes through the frame the
// way a user does: creates an account (accepting the terms when some are published), signs out and
// in, opens the preferences (the desktop cards, the update check's box), creates a project,
// switches through every view, closes the project and opens it again, then
// works the schematic (two types dropped from the library, a cable, a refused cable, a move undone,
// a device dropped on a zone row, zoom and fit) and leaves it open for the screenshot. One record
// goes back through zuntaTest.
// The harness prepends the probe kit (probe_kit.js) and
// `globalThis.__zuntaProbe = { email, password, projectName, termsVersion, views }`.
(async () => {
  const { email, password, projectName, termsVersion, views } = globalThis.__zuntaProbe;
  const kit = globalThis.__zuntaProbeKit;
  const { check, report, results, waitFor, one, button, type, shown } = kit;
  const view = () => one('[data-role="workspace"]')?.getAttribute("data-view");

  const signIn = () => kit.signIn(email, password);

  async function openProject() {
    const row = await waitFor(
      () => [...document.querySelectorAll(".project-row")].find((r) => r.textContent.includes(projectName)),
      "the project in the list",
    );
    button(projectName, row).click();
    await shown('[data-role="workspace"]', "the workspace");
  }

  await check("signInScreen", async () => {
    await shown('[data-form="signIn"]', "the sign-in screen");
    return one('[data-testid="runtime"]')?.textContent;
  });

  await check("signUp", async () => {
    // The terms are shown once the page has read them (the harness published them).
    const terms = await kit.signUp(email, password, termsVersion);
    return { termsAccepted: Boolean(terms), termsGate: Boolean(one('[data-role="terms-gate"]')) };
  });

  await check("signOutAndIn", async () => {
    one(".account-menu-button").click();
    button("Esci", await shown('[role="menu"]', "the account menu")).click();
    await signIn();
    return true;
  });

  await check("preferences", async () => {
    one(".account-menu-button").click();
    button("Preferenze", await shown('[role="menu"]', "the account menu")).click();
    const page = await shown('[data-role="preferences"]', "the preferences");
    // The agent cards come on demand, after the rest of the page.
    await shown('[data-role="preferences"] > [data-role="agent-proposals"]', "the agent cards");
    const cards = [...page.children].filter((child) => child.tagName === "SECTION").map((card) => card.querySelector("h2")?.textContent);
    const box = page.querySelector('[data-role="preferences-updates"] input[type="checkbox"]');
    const stored = () => JSON.parse(localStorage.getItem("zunta-update-prefs") ?? "null")?.autoCheck ?? null;
    const seen = [{ checked: box.checked, stored: stored() }];
    for (const next of [!box.checked, box.checked]) {
      box.click();
      await waitFor(() => stored() === next, `autoCheck stored as ${next}`);
      seen.push({ checked: box.checked, stored: stored() });
    }
    one('[data-role="dashboard-nav"] [data-section="projects"]').click();
    await shown('[data-role="projects-view"]', "the projects page");
    return { cards, autoCheck: seen };
  });

  await check("created", async () => {
    await kit.createProject(projectName);
    return { view: view(), devices: one('[data-tile="devices"] [data-role="tile-value"]')?.textContent };
  });

  await check("views", async () => {
    const seen = [];
    for (const id of views) {
      one(`[data-view-id="${id}"]`).click();
      await waitFor(() => view() === id, `the ${id} view`);
      seen.push(view());
    }
    return seen;
  });

  await check("reopened", async () => {
    button("Progetti").click();
    await shown('[data-role="dashboard"]', "the dashboard after closing");
    await openProject();
    return { view: view(), devices: one('[data-tile="devices"] [data-role="tile-value"]')?.textContent, name: one(".view-project-name")?.textContent };
  });

  await check("schematic", async () => {
    one('[data-view-id="schematic"]').click();
    await waitFor(() => view() === "schematic", "the schematic");
    return one('[data-role="properties-panel"]')?.getAttribute("data-section");
  });

  // The schematic, worked through the page's own events at the positions the elements are drawn at.
  const canvas = () => one('[data-role="schematic-canvas"]');
  const centre = (element) => {
    const box = element.getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  };
  const dropType = (typeId, x, y) => {
    const data = new DataTransfer();
    const card = one(`[data-library-type="${typeId}"]`);
    card.dispatchEvent(new DragEvent("dragstart", { bubbles: true, cancelable: true, dataTransfer: data }));
    for (const type of ["dragenter", "dragover", "drop"]) {
      canvas().dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data, clientX: x, clientY: y }));
    }
    card.dispatchEvent(new DragEvent("dragend", { bubbles: true, dataTransfer: data }));
  };
  const pointer = (type, target, at) =>
    target.dispatchEvent(
      new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 7, pointerType: "mouse", isPrimary: true, button: 0, buttons: type === "pointerup" ? 0 : 1, clientX: at.x, clientY: at.y }),
    );
  const drag = async (element, to) => {
    const from = centre(element);
    pointer("pointerdown", element, from);
    for (let i = 1; i <= 6; i += 1) {
      pointer("pointermove", window, { x: from.x + ((to.x - from.x) * i) / 6, y: from.y + ((to.y - from.y) * i) / 6 });
      await new Promise((r) => requestAnimationFrame(r));
    }
    pointer("pointerup", window, to);
  };
  const port = (device, id) => one(`[data-role="port"][data-device-id="${device}"][data-port-id="${id}"]`);
  const block = (device) => one(`[data-role="device"][data-device-id="${device}"]`);
  const count = (selector) => canvas().querySelectorAll(selector).length;

  await check("schematicWorked", async () => {
    await shown('[data-role="schematic-canvas"]', "the schematic canvas");
    const area = canvas().getBoundingClientRect();
    dropType("switch-24p", area.left + area.width * 0.3, area.top + area.height * 0.3);
    dropType("ptz-camera", area.left + area.width * 0.75, area.top + area.height * 0.55);
    await waitFor(() => count('[data-role="device"]') === 2, "two devices on the canvas");
    const [switchId, cameraId] = [...canvas().querySelectorAll('[data-role="device"]')].map((g) => g.getAttribute("data-device-id"));
    await drag(port(switchId, "uplink-1"), centre(port(cameraId, "lan")));
    await waitFor(() => count('[data-role="cable-group"]') === 1, "the cable");
    await drag(port(switchId, "uplink-2"), centre(port(cameraId, "hdmi")));
    const refused = (await waitFor(() => one('[data-role="canvas-notice"]'), "the refusal")).textContent;
    const cablesAfterRefusal = count('[data-role="cable-group"]');

    const placed = block(cameraId).getAttribute("transform");
    const body = one(`[data-role="device-body"][data-device-id="${cameraId}"]`);
    const at = centre(body);
    await drag(body, { x: at.x - 40, y: at.y + 90 });
    await waitFor(() => block(cameraId).getAttribute("transform") !== placed, "the device moved");
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "z", ctrlKey: true, bubbles: true, cancelable: true }));
    await waitFor(() => block(cameraId).getAttribute("transform") === placed, "the move undone");

    one('[data-tab-id="project"]').click();
    const field = await shown('[aria-label="Nome nuova zona (es. Sala Regia)"]', "the new zone field");
    type(field, "Sala Regia");
    field.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
    const row = await waitFor(() => [...document.querySelectorAll("[data-zone-drop-target]")].find((r) => r.textContent.includes("Sala Regia")), "the zone row");
    await drag(one(`[data-role="device-body"][data-device-id="${switchId}"]`), centre(row.querySelector(".zones-row-label")));
    await waitFor(() => row.querySelector(".zones-row-count")?.textContent === "1", "the device in the zone");

    // Zoom in from the rail's zoom popover, then fit.
    one('[data-role="zoom-readout"]').click();
    (await shown('[aria-label="Aumenta zoom"]', "the zoom popover")).click();
    await waitFor(() => one('[data-role="zoom-readout"]').textContent === "120%", "the zoom");
    one('[data-role="fit"]').click();
    await waitFor(() => one('[data-role="zoom-readout"]').textContent !== "120%", "the fit");
    const inside = (element) => {
      const b = element.getBoundingClientRect();
      const c = canvas().getBoundingClientRect();
      return b.left >= c.left && b.top >= c.top && b.right <= c.right && b.bottom <= c.bottom;
    };
    return {
      devices: count('[data-role="device"]'),
      cables: cablesAfterRefusal,
      refused,
      inZone: row.querySelector(".zones-row-count").textContent,
      // Looked up again: a dragged block is drawn anew when it is let go.
      fitted: inside(one(`[data-role="device-body"][data-device-id="${switchId}"]`)) && inside(one(`[data-role="device-body"][data-device-id="${cameraId}"]`)),
    };
  });

  // Reported once the open workspace has been drawn, for the screenshot the harness takes next.
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  report({ results });
})();
