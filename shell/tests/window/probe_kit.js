// Shared by the page probes of the window tests: injected before each probe, in the page.
// No first-use guide over what the probes click (read by the page well after this runs).
try {
  localStorage.setItem("zunta-help-guides", JSON.stringify({ v: 1, enabled: false, dismissed: [] }));
} catch {}
globalThis.__zuntaProbeKit = (() => {
  const results = {};
  const kit = {
    results,
    report: (message) => window.webkit.messageHandlers.zuntaTest.postMessage(message),
    async check(name, fn) {
      try {
        results[name] = { ok: true, value: await fn() };
      } catch (e) {
        results[name] = { ok: false, error: String((e && e.message) || e) };
      }
    },
    async waitFor(fn, what, ms = 20000) {
      const end = Date.now() + ms;
      for (;;) {
        const value = await fn();
        if (value) return value;
        if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
        await new Promise((r) => setTimeout(r, 25));
      }
    },
    // The page loads its bridge chunk itself; import the same module (same address, same
    // instance), finding its hashed name in the entry module that refers to it.
    async bridge() {
      const entry = document.querySelector('script[type="module"]')?.src;
      const source = entry ? await (await fetch(entry)).text() : "";
      const chunk = source.match(/bridge-[A-Za-z0-9_-]+\.js/)?.[0];
      return chunk ? import(new URL(chunk, entry).href) : null;
    },
    sleep: (ms) => new Promise((r) => setTimeout(r, ms)),
  };
  const one = (selector, root = document) => root.querySelector(selector);
  const all = (selector, root = document) => [...root.querySelectorAll(selector)];
  const button = (text, root = document) => all("button", root).find((b) => b.textContent.trim() === text);
  const labelled = (root, text) => {
    const label = all("label", root).find((l) => l.textContent.trim() === text);
    return label && (label.htmlFor ? document.getElementById(label.htmlFor) : label.querySelector("input"));
  };
  // React listens to the input event and reads the value through the prototype's setter.
  const type = (input, value) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  };
  const shown = (selector, what, ms = 30000) => kit.waitFor(() => one(selector), what, ms);
  // Creates the account the way a user does, accepting the terms the harness published; answers
  // the accepted terms' label.
  async function signUp(email, password, termsVersion) {
    await shown('[data-form="signIn"]', "the sign-in screen");
    button("Crea account").click();
    const form = await shown('[data-form="signUp"]', "the sign-up form");
    type(labelled(form, "Email"), email);
    type(labelled(form, "Password"), password);
    type(labelled(form, "Conferma password"), password);
    labelled(form, "Dichiaro di avere almeno 18 anni.").click();
    const terms = await kit.waitFor(
      () => all("label", form).find((l) => l.textContent.includes(`(versione ${termsVersion})`)),
      "the terms to accept",
    );
    terms.querySelector("input").click();
    button("Crea account", form).click();
    await shown('[data-role="dashboard"]', "the dashboard after signing up");
    return terms;
  }
  async function signIn(email, password) {
    const form = await shown('[data-form="signIn"]', "the sign-in form");
    type(labelled(form, "Email"), email);
    type(labelled(form, "Password"), password);
    button("Accedi", form).click();
    await shown('[data-role="dashboard"]', "the dashboard after signing in");
  }
  // "+ Nuovo progetto" on the projects page, the name, "Crea": answers once the workspace shows.
  async function createProject(name) {
    (await shown('[data-role="new-project"]', "the new project button")).click();
    const input = await shown('[aria-label="Nome progetto..."]', "the new project's name");
    type(input, name);
    button("Crea", input.closest("form")).click();
    await shown('[data-role="workspace"]', `the workspace of ${name}`);
  }
  return Object.assign(kit, { one, all, button, labelled, type, shown, signUp, signIn, createProject });
})();
