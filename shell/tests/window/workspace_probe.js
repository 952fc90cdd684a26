// Injected by the workspace window test into the test build's page. It goes through the frame the
// way a user does: creates an account (accepting the terms when some are published), signs out and
// in, creates a project, switches through every view, closes the project and opens it again, and
// leaves it open on the schematic for the screenshot. One record goes back through zuntaTest.
// The harness prepends the probe kit (probe_kit.js) and
// `globalThis.__zuntaProbe = { email, password, projectName, termsVersion, views }`.
(async () => {
  const { email, password, projectName, termsVersion, views } = globalThis.__zuntaProbe;
  const { check, report, results, waitFor } = globalThis.__zuntaProbeKit;
  const one = (selector) => document.querySelector(selector);
  const button = (text, root = document) => [...root.querySelectorAll("button")].find((b) => b.textContent.trim() === text);
  const labelled = (root, text) => {
    const label = [...root.querySelectorAll("label")].find((l) => l.textContent.trim() === text);
    return label && (label.htmlFor ? document.getElementById(label.htmlFor) : label.querySelector("input"));
  };
  // React listens to the input event and reads the value through the prototype's setter.
  const type = (input, value) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  };
  const shown = (selector, what) => waitFor(() => one(selector), what, 30000);
  const view = () => one('[data-role="workspace"]')?.getAttribute("data-view");

  async function signIn() {
    const form = await shown('[data-form="signIn"]', "the sign-in form");
    type(labelled(form, "Email"), email);
    type(labelled(form, "Password"), password);
    button("Accedi", form).click();
    await shown('[data-role="dashboard"]', "the dashboard after signing in");
  }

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
    button("Crea account").click();
    const form = await shown('[data-form="signUp"]', "the sign-up form");
    type(labelled(form, "Email"), email);
    type(labelled(form, "Password"), password);
    type(labelled(form, "Conferma password"), password);
    labelled(form, "Dichiaro di avere almeno 18 anni.").click();
    // Shown once the page has read the current terms (the harness published them).
    const terms = await waitFor(
      () => [...form.querySelectorAll("label")].find((l) => l.textContent.includes(`(versione ${termsVersion})`)),
      "the terms to accept",
    );
    terms.querySelector("input").click();
    button("Crea account", form).click();
    await shown('[data-role="dashboard"]', "the dashboard after signing up");
    return { termsAccepted: Boolean(terms), termsGate: Boolean(one('[data-role="terms-gate"]')) };
  });

  await check("signOutAndIn", async () => {
    one(".account-menu-button").click();
    button("Esci", await shown('[role="menu"]', "the account menu")).click();
    await signIn();
    return true;
  });

  await check("created", async () => {
    type(one('[aria-label="Nome del nuovo progetto"]'), projectName);
    button("Nuovo progetto").click();
    await shown('[data-role="workspace"]', "the new project's workspace");
    return { view: view(), devices: one('[data-count="devices"]')?.textContent };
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
    return { view: view(), devices: one('[data-count="devices"]')?.textContent, name: one(".view-project-name")?.textContent };
  });

  await check("schematic", async () => {
    one('[data-view-id="schematic"]').click();
    await waitFor(() => view() === "schematic", "the schematic");
    return one('[data-role="properties-panel"]')?.getAttribute("data-section");
  });

  // Reported once the open workspace has been drawn, for the screenshot the harness takes next.
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  report({ results });
})();
