// Injected by the update window test into every page the program loads. It drives the dashboard's
// updates page the way a user does and asks the harness (a "ZUNTA-TEST {ask}" line, answered on
// standard input) to set the update server's manifest, to look at the program's folder and to take
// screenshots. The first program (the base version) goes through the refusals and installs the
// next version; the restarted program shows what is new once; the program in a read-only folder
// meets the refused install (its account made by a run that only signs up). The harness prepends the probe kit and
// `globalThis.__zuntaProbe = { email, password, termsVersion, base, next, role }`.
(async () => {
  const { email, password, termsVersion, base, next, role } = globalThis.__zuntaProbe;
  const kit = globalThis.__zuntaProbeKit;
  const { check, report, results, waitFor, bridge: loadBridge, sleep, one, button, shown } = kit;
  // Only the automatic check of the harness's own choosing: none.
  localStorage.setItem("zunta-update-prefs", JSON.stringify({ v: 1, channel: "stable", autoCheck: false }));

  const bridge = await loadBridge();
  const ask = async (what) => {
    report({ ask: what });
    return bridge.invoke("plugin:zunta-test|await_line");
  };
  const updates = () => one('[data-role="updates"]');
  const state = () => updates()?.getAttribute("data-state");
  const settled = (what) => waitFor(() => ["up-to-date", "available", "failed", "ready-to-restart"].includes(state()) && state(), what, 60000);
  const failure = () => {
    const error = one('[data-role="updates"] .form-error[data-kind]');
    return error && { kind: error.getAttribute("data-kind"), message: error.textContent };
  };

  const signIn = () => kit.signIn(email, password);

  const signUp = () => kit.signUp(email, password, termsVersion);

  async function openUpdates() {
    one(".account-menu-button").click();
    button("Aggiornamenti", await shown('[role="menu"]', "the account menu")).click();
    await shown('[data-role="updates"]', "the updates page");
  }

  // Every state and progress text the updates page shows while `act` runs, until it settles.
  async function watching(act, busy, what) {
    const seen = new Set([state()]);
    const note = () => {
      seen.add(state());
      const progress = one('[data-role="update-progress"] p');
      if (progress) seen.add(`progress: ${/^\d+% · /.test(progress.textContent) ? "percent" : progress.textContent}`);
    };
    const observer = new MutationObserver(note);
    observer.observe(updates(), { attributes: true, subtree: true, childList: true, characterData: true });
    act();
    try {
      await waitFor(() => (note(), seen.has(busy)), `${what} to start`);
      const end = await settled(`${what} to end`);
      note();
      return { end, seen: [...seen].filter(Boolean).sort() };
    } finally {
      observer.disconnect();
    }
  }

  // The harness serves `manifest` from now on; a click on the check button asks for it.
  async function checkWith(manifest) {
    await ask(`manifest ${manifest}`);
    const { end } = await watching(() => (button("Verifica aggiornamenti") ?? button("Riprova")).click(), "checking", `the check with ${manifest}`);
    return end;
  }

  const download = () => watching(() => (button("Scarica e installa") ?? button("Riprova lo scaricamento")).click(), "downloading", "the download");

  async function refused(manifest) {
    const offered = await checkWith(manifest);
    const { end } = await download();
    return { offered, end, failure: failure(), folder: await ask("look at the folder") };
  }

  const version = await bridge.invoke("plugin:app|version");

  if (role === "sign-up-only") {
    await check("signedUp", async () => {
      await signUp();
      return true;
    });
    report({ results });
    return;
  }

  if (role === "read-only") {
    await check("readOnly", async () => {
      await signIn();
      await openUpdates();
      return refused("good");
    });
    report({ results });
    return;
  }

  if (version === base) {
    await check("signedUp", async () => {
      await signUp();
      await openUpdates();
      return state();
    });
    await check("upToDate", async () => ({ equal: await checkWith("equal"), older: await checkWith("older") }));
    await check("plainDownloadAddress", async () => ({ end: await checkWith("http"), failure: failure() }));
    await check("tampered", () => refused("tampered"));
    await check("wrongKey", () => refused("wrong-key"));
    await check("wrongHost", () => refused("wrong-host"));
    await check("untrusted", () => refused("untrusted"));
    await check("good", async () => {
      const offered = await checkWith("good");
      const offer = one('[data-role="update-offer"]')?.textContent;
      await ask("shoot updates-available");
      const { end, seen } = await download();
      await ask("shoot updates-ready");
      return { offered, offer, end, seen, restartEnabled: !button("Riavvia Zunta").disabled, notice: one('[data-role="update-notice"]')?.textContent };
    });
    // Reported before the window goes: the restart ends this page.
    report({ results, restarting: true });
    button("Riavvia Zunta").click();
    return;
  }

  // The restarted program, or the same one after a reload.
  const reloaded = sessionStorage.getItem("zunta-update-probe") === "reloaded";
  await check(reloaded ? "afterReload" : "restarted", async () => {
    await waitFor(() => one('[data-role="dashboard"]') || one('[data-form="signIn"]'), "the dashboard or the sign-in form");
    if (!one('[data-role="dashboard"]')) await signIn();
    if (reloaded) {
      await sleep(3000);
      return { version, whatsNew: Boolean(one('[data-role="whats-new"]')) };
    }
    const dialog = await shown('[data-role="whats-new"]', "what is new", 20000);
    const shownNotes = { title: dialog.querySelector("h2")?.textContent, notes: dialog.querySelector('[data-role="release-notes"]')?.textContent };
    await ask("shoot whats-new");
    button("Ho capito", dialog).click();
    await waitFor(() => !one('[data-role="whats-new"]'), "the dialog to close");
    await openUpdates();
    const upToDate = await checkWith("good");
    await ask("shoot updates-current");
    return { version, ...shownNotes, upToDate, installed: one('[data-testid="installed-version"]')?.textContent };
  });
  if (!reloaded) {
    report({ results });
    sessionStorage.setItem("zunta-update-probe", "reloaded");
    location.reload();
    return;
  }
  report({ results });
})();
