// Injected by the proposals window test into every page the program loads. On the agent access
// set-up (an account, three local projects from the small fixture, agent access on, one consent for
// the three that may also propose changes and new projects) it asks the harness to run the real
// agent client ("propose <plan>", with the card's setup text) and works the proposal panels the way
// a user does: the preferences card, the dashboard's notice (a new project, listed at once), the
// project's proposals view (preview, approve, then undo and redo as one step; the second proposal of
// the same read in conflict) and approve-all over three projects. What each approval did is read
// back from the stored documents. Screenshots through "shoot <name>".
// The harness prepends the probe kit and
// `globalThis.__zuntaProbe = { email, password, termsVersion, projects, fixture }`.
(async () => {
  const { email, password, termsVersion, projects, fixture } = globalThis.__zuntaProbe;
  const kit = globalThis.__zuntaProbeKit;
  const { check, report, results, waitFor, bridge: loadBridge, sleep, one, all, button, type, shown } = kit;
  const bridge = await loadBridge();
  const ask = async (what, extra = {}) => {
    report({ ask: what, ...extra });
    return bridge.invoke("plugin:zunta-test|await_line");
  };
  const role = (name, root = document) => one(`[data-role="${name}"]`, root);
  const until = (test, what, ms = 30000) => waitFor(() => test() || null, what, ms);
  const rows = () => all(".project-row").map((row) => row.querySelector(".project-name")?.textContent);

  const signUp = () => kit.signUp(email, password, termsVersion);

  async function createProject(name) {
    await kit.createProject(name);
    button("Progetti").click();
    await shown('[data-role="dashboard"]', "the dashboard after closing the project");
  }

  // The stored projects by name, each as its list entry and document.
  function storedDocuments() {
    return new Promise((resolve, reject) => {
      const opening = indexedDB.open("av-schematic-projects");
      opening.onerror = () => reject(opening.error);
      opening.onsuccess = () => {
        const db = opening.result;
        const tx = db.transaction(["projects", "projectData"], "readonly");
        const out = {};
        const metas = tx.objectStore("projects").getAll();
        metas.onsuccess = () => {
          for (const meta of metas.result) {
            const row = tx.objectStore("projectData").get(meta.id);
            row.onsuccess = () => (out[meta.name] = { meta, data: row.result?.data ?? null });
          }
        };
        tx.oncomplete = () => {
          db.close();
          resolve(out);
        };
        tx.onerror = () => {
          db.close();
          reject(tx.error);
        };
      };
    });
  }

  // What a test reads of a stored project: its devices' labels, cables, zones and applied proposals
  // (the audit log's markers; a project made from a proposal names it in its list entry).
  async function stored(name) {
    const { meta, data } = (await storedDocuments())[name] ?? {};
    if (!data) return null;
    return {
      fromProposal: meta.agentProposalId ?? null,
      labels: (data.devices ?? []).map((d) => d.label).sort(),
      connections: (data.connections ?? []).length,
      zones: (data.zones ?? []).map((z) => z.name),
      applied: (data.auditEvents ?? []).filter((e) => e.type === "agent_proposal_applied").map((e) => e.meta?.proposalId),
    };
  }

  // Polls the stored project until `test` holds; answers what was stored last.
  async function storedWhen(name, test, what) {
    let last = null;
    try {
      await waitFor(async () => {
        last = await stored(name);
        return last && test(last);
      }, what, 30000);
    } catch {
      // The last stored state shows what went wrong.
    }
    return last;
  }

  // The fixture goes into the stored documents of every project (none is open).
  function seedProjects() {
    return new Promise((resolve, reject) => {
      const opening = indexedDB.open("av-schematic-projects");
      opening.onerror = () => reject(opening.error);
      opening.onsuccess = () => {
        const db = opening.result;
        const tx = db.transaction(["projects", "projectData"], "readwrite");
        const metas = tx.objectStore("projects").getAll();
        metas.onsuccess = () => {
          for (const name of projects) {
            const meta = metas.result.find((m) => m.name === name);
            if (!meta) {
              tx.abort();
              return;
            }
            const row = tx.objectStore("projectData").get(meta.id);
            row.onsuccess = () => tx.objectStore("projectData").put({ ...row.result, data: { ...row.result.data, ...fixture } });
          }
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

  async function openProject(name) {
    const row = await until(() => all(".project-row").find((r) => r.querySelector(".project-name")?.textContent === name), `${name} in the list`);
    row.querySelector(".project-name").click();
    await shown('[data-role="workspace"]', `the workspace of ${name}`);
  }

  // The proposal cards under `root`, and what a user reads on one.
  const cards = (root = document) => all('[data-role="agent-proposal"]', root);
  const cardOf = (id) => one(`[data-role="agent-proposal"][data-proposal-id="${id}"]`);
  const cardWith = (root, text) => cards(root).find((card) => card.textContent.includes(text));
  const read = (card) => ({
    title: role("agent-proposal-title", card)?.textContent,
    state: card.getAttribute("data-state"),
    note: role("agent-proposal-note", card)?.textContent ?? null,
  });
  const steps = (card) => all('[data-role="agent-proposal-step"]', card).map((step) => step.textContent);
  const noticeOf = (id) => role("agent-proposal-notice", cardOf(id))?.textContent ?? null;

  // Examines a card and waits for its preview (or for the outcome that stops it).
  async function examine(id) {
    role("agent-proposal-preview-button", cardOf(id)).click();
    await until(() => role("agent-proposal-preview", cardOf(id)) || noticeOf(id), "the preview");
  }

  // Approves a previewed card; an approval that found the project not ready yet is tried again.
  async function approve(id) {
    for (let attempt = 0; attempt < 5; attempt += 1) {
      role("agent-proposal-approve", cardOf(id)).click();
      await until(() => cardOf(id)?.getAttribute("data-state") !== "pending" || noticeOf(id), "the approval's outcome");
      if (cardOf(id).getAttribute("data-state") !== "pending") break;
      await sleep(500);
      await until(() => role("agent-proposal-approve", cardOf(id)) && !role("agent-proposal-approve", cardOf(id)).disabled, "approve available again");
    }
    await until(() => cardOf(id).getAttribute("data-state") !== "applying", "the approval settled");
  }

  await check("signUp", async () => {
    await signUp();
    return true;
  });

  await check("projects", async () => {
    for (const name of projects) await createProject(name);
    // A project just closed may still be writing its document.
    await sleep(1000);
    await seedProjects();
    return rows();
  });

  let setup = null;
  await check("granted", async () => {
    await openPreferences();
    const box = role("agent-access-switch");
    if (!box.checked) box.click();
    await until(() => role("agent-access-status"), "the server's status");
    role("agent-consent-new").click();
    const form = await shown('[data-role="agent-consent-form"]', "the grant form");
    await until(() => all('[data-role="agent-consent-project"]', form).length === projects.length, "the project choices");
    type(role("agent-consent-label", form), "Claude Code");
    role("agent-consent-select-all", form).click();
    role("agent-consent-propose-existing", form).click();
    role("agent-consent-propose-new", form).click();
    await until(() => !role("agent-consent-create", form).disabled, "the create button enabled");
    role("agent-consent-create", form).click();
    const panel = await shown('[data-role="agent-token-panel"]', "the token panel");
    setup = all("pre", panel).map((pre) => pre.textContent)[2];
    role("agent-token-done").click();
    await until(() => !role("agent-token-panel"), "the token panel gone");
    return role("agent-consent-caps")?.textContent ?? null;
  });
  await ask("propose first", { setup });

  // Every proposal in the preferences card, the agent's note as literal text.
  await check("inbox", async () => {
    const card = await shown('[data-role="agent-proposals"]', "the proposals card");
    await until(() => cards(card).length === 3, "three proposals in the card");
    const marked = cardWith(card, "Switch rinominato");
    return {
      cards: cards(card).map(read).sort((a, b) => a.title.localeCompare(b.title) || (a.note ?? "").localeCompare(b.note ?? "")),
      markupAsText: role("agent-proposal-note", marked).children.length === 0 && !one("b", marked),
    };
  });
  await ask("shoot agent-proposals-preferences");

  // The new project, approved from the dashboard's notice, is listed at once.
  await check("newProject", async () => {
    one('[data-role="dashboard-nav"] [data-section="projects"]').click();
    await until(() => rows().length === projects.length, "the project list");
    const notice = await shown('[data-role="agent-proposals-notice"]', "the dashboard's notice");
    const toggle = role("agent-proposals-toggle", notice).textContent;
    role("agent-proposals-toggle", notice).click();
    const id = (await until(() => cardWith(notice, "Sala conferenze"), "the new project's proposal")).getAttribute("data-proposal-id");
    await examine(id);
    const preview = steps(cardOf(id));
    await ask("shoot agent-proposals-dashboard");
    await approve(id);
    await until(() => rows().includes("Sala conferenze"), "the new project in the list", 10000);
    const made = await stored("Sala conferenze");
    return { toggle, preview, state: cardOf(id)?.getAttribute("data-state"), notice: noticeOf(id), listed: rows().sort(), stored: made, fromThisProposal: made?.fromProposal === id };
  });

  // The change to Villa Bianchi, approved in its proposals view: one undo step, and the audit marker.
  let firstId = null;
  await check("approved", async () => {
    await openProject(projects[0]);
    one('[data-view-id="proposals"]').click();
    const section = await shown('[data-role="agent-proposals-inline"]', "the proposals of the project");
    await until(() => cards(section).length === 2, "two proposals of the project");
    firstId = cardWith(section, "Switch rinominato").getAttribute("data-proposal-id");
    await examine(firstId);
    const preview = steps(cardOf(firstId));
    await ask("shoot agent-proposals-view");
    await approve(firstId);
    const outcome = { state: cardOf(firstId).getAttribute("data-state"), notice: noticeOf(firstId) };
    const applied = await storedWhen(projects[0], (s) => s.applied.length === 1 && s.connections === 1, "the approval saved");
    role("undo").click();
    const undone = await storedWhen(projects[0], (s) => s.connections === 0, "the undo saved");
    const undoLeft = !role("undo").disabled;
    role("redo").click();
    const redone = await storedWhen(projects[0], (s) => s.connections === 1, "the redo saved");
    return { preview, outcome, applied, undone, undoLeft, redone, marker: applied?.applied[0] === firstId };
  });

  // The second proposal of the same read no longer fits: conflict, and nothing changes.
  await check("conflict", async () => {
    const section = role("agent-proposals-inline");
    const id = cardWith(section, "Dalla stessa lettura").getAttribute("data-proposal-id");
    await examine(id);
    await until(() => cardOf(id).getAttribute("data-state") === "conflict", "the conflict");
    await ask("shoot agent-proposal-conflict");
    const after = await stored(projects[0]);
    return { state: cardOf(id).getAttribute("data-state"), notice: noticeOf(id), approvable: Boolean(role("agent-proposal-approve", cardOf(id))), stored: after };
  });
  button("Progetti").click();
  await shown('[data-role="dashboard"]', "the dashboard after closing the project");

  await ask("propose all");

  // Approve-all from the preferences: three projects opened, approved, saved and closed in one run.
  await check("approveAll", async () => {
    await openPreferences();
    const card = await shown('[data-role="agent-proposals"]', "the proposals card");
    await until(() => cards(card).filter((c) => c.getAttribute("data-state") === "pending").length === 3, "three pending proposals");
    (await until(() => role("agent-proposals-run-open"), "the approve-all button")).click();
    await shown('[data-role="agent-proposals-run-start"]', "the approve-all confirmation");
    await ask("shoot agent-proposals-run-confirm");
    role("agent-proposals-run-start").click();
    const status = await until(() => {
      const block = role("agent-proposals-run");
      return block && !block.textContent.includes("in corso") ? block : null;
    }, "the end of the run", 240000);
    await ask("shoot agent-proposals-run-done");
    const documents = {};
    for (const name of projects) documents[name] = await stored(name);
    return {
      status: all("p", status).map((p) => p.textContent),
      onDashboard: Boolean(role("dashboard")),
      documents,
    };
  });

  report({ results });
})();
