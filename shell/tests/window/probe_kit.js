// Shared by the page probes of the window tests: injected before each probe, in the page.
globalThis.__zuntaProbeKit = (() => {
  const results = {};
  return {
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
})();
