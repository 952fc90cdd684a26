// Injected by the agent access window test into every page the program loads. It works the agent
// access card of the preferences the way a user does and asks the harness (a "ZUNTA-TEST {ask}"
// line, answered on standard input) to run the real agent client with the card's own setup text
// ("agent <mode> <name>") and to take screenshots ("shoot <name>").
// First run: signs up, makes two local projects from the fixture, switches agent access on, grants
// one of them (working the grant form on the way) and lets the agent in; revokes; grants again and
// switches off and on; grants a third time for the restart. Second run (same profile): finds agent
// access restored, lets the agent in with the third token, then signs out.
// The harness prepends the probe kit and
// `globalThis.__zuntaProbe = { email, password, termsVersion, phase, projects, fixture }`.
(async () => {
  const { email, password, termsVersion, phase, projects, fixture } = globalThis.__zuntaProbe;
  const kit = globalThis.__zuntaProbeKit;
  const { check, report, results, waitFor, bridge: loadBridge, sleep, one, all, button, type, shown } = kit;
  const bridge = await loadBridge();
  const ask = async (what, extra = {}) => {
    report({ ask: what, ...extra });
    return bridge.invoke("plugin:zunta-test|await_line");
  };
  const role = (name, root = document) => one(`[data-role="${name}"]`, root);
  const until = (test, what, ms = 30000) => waitFor(() => test() || null, what, ms);

  const signUp = () => kit.signUp(email, password, termsVersion);

  async function createProject(name) {
    await kit.createProject(name);
    button("Progetti").click();
    await shown('[data-role="dashboard"]', "the dashboard after closing the project");
  }

  // The fixture goes into the stored documents of both projects (no project is open): the first
  // gets its labels as they are, the second the same labels with its own name after them.
  function seedProjects() {
    return new Promise((resolve, reject) => {
      const opening = indexedDB.open("av-schematic-projects");
      opening.onerror = () => reject(opening.error);
      opening.onsuccess = () => {
        const db = opening.result;
        const tx = db.transaction(["projects", "projectData"], "readwrite");
        const metas = tx.objectStore("projects").getAll();
        metas.onsuccess = () => {
          projects.forEach((name, i) => {
            const meta = metas.result.find((m) => m.name === name);
            if (!meta) {
              tx.abort();
              return;
            }
            const row = tx.objectStore("projectData").get(meta.id);
            row.onsuccess = () => {
              const devices = fixture.devices.map((d) => ({ ...d, label: i === 0 ? d.label : `${d.label} (${name})` }));
              tx.objectStore("projectData").put({ ...row.result, data: { ...row.result.data, ...fixture, devices } });
            };
          });
        };
        tx.oncomplete = () => {
          db.close();
          resolve();
        };
        tx.onabort = () => {
          db.close();
          reject(tx.error ?? new Error("a project of the fixture is missing"));
        };
      };
    });
  }

  async function openPreferences() {
    one(".account-menu-button").click();
    button("Preferenze", await shown('[role="menu"]', "the account menu")).click();
    await shown('[data-role="agent-access"]', "the agent access card", 60000);
  }

  const statusText = () => role("agent-access-status")?.textContent ?? null;
  const accessSwitch = () => role("agent-access-switch");
  const rows = () => all('[data-role="agent-consent-row"]').map((row) => row.querySelector("strong")?.textContent);

  async function setSwitch(on) {
    const box = accessSwitch();
    if (box.checked !== on) box.click();
    await until(() => accessSwitch().checked === on && !accessSwitch().disabled, `the switch ${on ? "on" : "off"}`);
    if (on) await until(statusText, "the server's status", 30000);
  }

  const projectBox = (form, name) =>
    all('[data-role="agent-consent-project"]', form).find((box) => box.closest("label").textContent.includes(name));

  // Opens the grant form, names the client, chooses `project`, creates the consent and answers the
  // three setup texts of the token panel. `explore` works the form in between.
  async function grant(label, project, explore) {
    role("agent-consent-new").click();
    const form = await shown('[data-role="agent-consent-form"]', "the grant form");
    await until(() => all('[data-role="agent-consent-project"]', form).length === projects.length, "the project choices");
    type(role("agent-consent-label", form), label);
    const explored = explore ? await explore(form) : null;
    const box = projectBox(form, project);
    if (!box.checked) box.click();
    await until(() => !role("agent-consent-create", form).disabled, "the create button enabled");
    role("agent-consent-create", form).click();
    const panel = await shown('[data-role="agent-token-panel"]', "the token panel");
    const [url, cli, json] = all("pre", panel).map((pre) => pre.textContent);
    return { url, cli, json, explored };
  }

  async function done() {
    role("agent-token-done").click();
    await until(() => !role("agent-token-panel"), "the token panel gone");
  }

  // What the form shows while it is worked: the choices, the select-all button, the future toggle
  // that turns itself off when a project is un-chosen, and when creating is allowed.
  async function exploreForm(form) {
    const create = () => role("agent-consent-create", form);
    const future = () => role("agent-consent-future", form);
    const allNote = () => Boolean(role("agent-consent-all-note", form));
    const seen = {
      choices: all('[data-role="agent-consent-project"]', form).map((box) =>
        all("span", box.closest("label"))
          .map((span) => span.textContent)
          .join(" · "),
      ),
      createWithoutProject: create().disabled ? "disabled" : "enabled",
      futureBeforeChoosing: future().disabled ? "disabled" : "enabled",
    };
    role("agent-consent-select-all", form).click();
    await until(() => role("agent-consent-select-all", form).textContent === "Deseleziona tutto", "every project chosen");
    future().click();
    await until(() => future().checked && allNote(), "the future projects ticked");
    seen.allChosen = { future: future().checked, allNote: allNote(), create: create().disabled ? "disabled" : "enabled" };
    await ask("shoot agent-consent-form");
    projectBox(form, projects[1]).click();
    await until(() => !future().checked, "the future toggle turned off");
    seen.oneUnchosen = { future: future().checked, futureDisabled: future().disabled, allNote: allNote() };
    type(role("agent-consent-label", form), "   ");
    await until(() => create().disabled, "the create button disabled by a blank label");
    seen.blankLabel = "disabled";
    type(role("agent-consent-label", form), "Claude Code");
    return seen;
  }

  if (phase === "first") {
    await check("signUp", async () => {
      await signUp();
      return true;
    });

    await check("projects", async () => {
      for (const name of projects) await createProject(name);
      // A project just closed may still be writing its document.
      await sleep(1000);
      await seedProjects();
      return all(".project-row").map((row) => row.querySelector(".project-name")?.textContent);
    });

    await check("switchedOn", async () => {
      await openPreferences();
      await ask("shoot agent-access-off");
      await setSwitch(true);
      return { status: statusText(), empty: Boolean(all("p", role("agent-access")).find((p) => p.textContent === "Nessun agente autorizzato.")) };
    });

    let setup = null;
    await check("granted", async () => {
      setup = await grant("Claude Code", projects[0], exploreForm);
      await ask("shoot agent-token-panel");
      return setup;
    });
    await ask("agent session granted", { setup: setup?.json });

    await check("revoked", async () => {
      await done();
      const listed = rows();
      role("agent-consent-revoke").click();
      await until(() => rows().length === 0, "the consent gone");
      return { listed, after: rows() };
    });
    await ask("agent status revoked");

    await check("switchedOffAndOn", async () => {
      setup = await grant("Secondo agente", projects[0]);
      await done();
      await ask("agent status beforeSwitch", { setup: setup.json });
      await setSwitch(false);
      await setSwitch(true);
      return { status: statusText(), listed: rows() };
    });
    await ask("agent status afterSwitch");

    await check("grantedForRestart", async () => {
      setup = await grant("Claude Code", projects[0]);
      await done();
      return rows();
    });
    await ask("agent status beforeRestart", { setup: setup?.json });
    report({ results });
    return;
  }

  // The second run: the same profile after a restart of the program.
  await check("restored", async () => {
    await shown('[data-role="dashboard"]', "the dashboard of the signed-in account", 60000);
    await openPreferences();
    await until(statusText, "the restored server", 60000);
    await until(() => rows().length === 1, "the consent of the previous run");
    return { status: statusText(), switchOn: accessSwitch().checked, listed: rows() };
  });
  await ask("shoot agent-access-restored");
  await ask("agent session restarted");
  await ask("agent refusals refusals");

  await check("signedOut", async () => {
    one(".account-menu-button").click();
    button("Esci", await shown('[role="menu"]', "the account menu")).click();
    await shown('[data-form="signIn"]', "the sign-in screen");
    return true;
  });
  await ask("agent status signedOut");
  report({ results });
})();
