// The platform plugins from inside the page: dialogs, files limited to what was picked, and the
// URL opener with its link interception. The harness prepends `globalThis.__zuntaProbe =
// { dir, site, mail }` and scripts the dialogs' answers.
(async () => {
  const { dir, site, mail } = globalThis.__zuntaProbe;
  const { check, report, results, bridge: loadBridge, sleep } = globalThis.__zuntaProbeKit;
  const bridge = await loadBridge();
  const { invoke } = bridge;
  const text = (buffer) => new TextDecoder().decode(buffer);
  const write = (path, content) =>
    invoke("plugin:fs|write_file", new TextEncoder().encode(content), { headers: { path: encodeURIComponent(path) } });
  const refused = (promise) => promise.then(() => "allowed", (e) => e);
  const pdf = { defaultPath: "report", filters: [{ name: "File", extensions: ["pdf"] }] };

  await check("openAndRead", async () => {
    const path = await invoke("plugin:dialog|open", { multiple: false, directory: false, filters: [{ name: "File", extensions: ["txt"] }] });
    return { path, content: text(await invoke("plugin:fs|read_file", { path })) };
  });
  await check("saveNew", async () => {
    const path = await invoke("plugin:dialog|save", pdf);
    await write(path, "PDF-1");
    return path;
  });
  await check("saveDeclined", () => invoke("plugin:dialog|save", pdf));
  await check("saveReplacing", async () => {
    const path = await invoke("plugin:dialog|save", pdf);
    await write(path, "PDF-2");
    return path;
  });
  await check("notPicked", async () => ({
    write: await refused(write(`${dir}/other.txt`, "x")),
    readSaved: await refused(invoke("plugin:fs|read_file", { path: `${dir}/report.pdf` })),
    readSystem: await refused(invoke("plugin:fs|read_file", { path: "/etc/hostname" })),
  }));

  await check("links", async () => {
    const link = (href, onClick) => {
      const a = document.createElement("a");
      a.href = href;
      a.target = "_blank";
      if (onClick) a.addEventListener("click", onClick);
      document.body.append(a);
      a.click();
      a.remove();
    };
    // Intercepted: the shell opens it.
    link(`${site}/help`);
    // Opened by the page itself, which prevents the default at once: opened once, not twice.
    link(`${site}/privacy/`, (event) => {
      event.preventDefault();
      invoke("plugin:opener|open_url", { url: `${site}/privacy/` });
    });
    // Outside the scope: refused by the opener.
    link("https://evil.example/");
    const direct = await refused(invoke("plugin:opener|open_url", { url: "https://evil.example/" }));
    await invoke("plugin:opener|open_url", { url: `mailto:${mail}` });
    await sleep(500);
    return { direct, stillHere: location.origin };
  });

  report({ results });
})();
