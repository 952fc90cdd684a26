import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeShell, refuse } from "./testing/fakeShell";
import {
  baseName,
  chooseDroppedFile,
  chooseSaveTarget,
  fileTypeFor,
  pickFiles,
  readFileAsDataUrl,
  saveFileAs,
  withSaveExtension,
} from "./fileBridge";

afterEach(() => {
  vi.unstubAllGlobals();
});

const bytes = (text: string) => new TextEncoder().encode(text).buffer;

describe("file names", () => {
  it.each([
    ["plan.JSON", "application/json"],
    ["lista.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"],
    ["cavi.csv", "text/csv"],
    ["foto.Jpeg", "image/jpeg"],
    ["tavola.pdf", "application/pdf"],
    ["icona.svg", "image/svg+xml"],
    ["pianta.dwg", "application/octet-stream"],
    ["archivio.tar.gz", "application/octet-stream"],
    ["senza-estensione", "application/octet-stream"],
    ["finisce.", "application/octet-stream"],
  ])("%s is %s", (name, type) => {
    expect(fileTypeFor(name)).toBe(type);
  });

  it.each([
    ["/home/mario/tavola.pdf", "tavola.pdf"],
    ["C:\\Users\\mario\\tavola.pdf", "tavola.pdf"],
    ["C:\\Users/mario\\mix/tavola.pdf", "tavola.pdf"],
    ["tavola.pdf", "tavola.pdf"],
  ])("the last component of %s", (path, name) => {
    expect(baseName(path)).toBe(name);
  });

  it.each([
    ["typed without an extension", "/tmp/report", ["pdf"], "/tmp/report.pdf"],
    ["already ending in it, another case", "/tmp/REPORT.PDF", ["pdf"], "/tmp/REPORT.PDF"],
    ["ending in the second extension", "/tmp/foto.JPG", ["jpeg", "jpg"], "/tmp/foto.JPG"],
    ["the extension only inside the name", "/tmp/pdf.report", ["pdf"], "/tmp/pdf.report.pdf"],
    ["no extensions to apply", "/tmp/note", [], "/tmp/note"],
  ])("save path %s", (_name, path, extensions, expected) => {
    expect(withSaveExtension(path, extensions)).toBe(expected);
  });
});

describe("readFileAsDataUrl", () => {
  // Longer than one 0x8000-byte chunk, with every byte value.
  const bytes = Uint8Array.from({ length: 0x8000 + 300 }, (_, index) => index % 256);
  it.each([
    ["a typed file", new Blob([bytes], { type: "image/png" }), "image/png", bytes],
    ["an untyped file", new Blob([bytes]), "application/octet-stream", bytes],
    ["an empty file", new Blob([], { type: "text/plain" }), "text/plain", new Uint8Array()],
  ])("writes %s with its type and every byte", async (_, file, type, expected) => {
    const url = await readFileAsDataUrl(file);
    const prefix = `data:${type};base64,`;
    expect(url.startsWith(prefix)).toBe(true);
    expect(Uint8Array.from(atob(url.slice(prefix.length)), (char) => char.charCodeAt(0))).toEqual(expected);
  });
});

describe("chooseDroppedFile", () => {
  const txt = new File(["t"], "note.txt");
  const dwg = new File(["d"], "pianta.DWG");
  it.each([
    ["a .txt and a .dwg on a zone for dwg", [txt, dwg], ["dwg"], { accept: dwg }],
    ["only a .txt on a zone for dwg", [txt], ["dwg"], { reject: txt }],
    ["any file where no list is given", [txt, dwg], undefined, { accept: txt }],
    ["an empty list as no list", [txt], [], { accept: txt }],
    ["nothing dropped", [], ["dwg"], null],
  ])("%s", (_name, files, extensions, expected) => {
    expect(chooseDroppedFile(files, extensions)).toEqual(expected);
  });
});

describe("on the desktop", () => {
  it("opens the picked files through the dialog and file commands", async () => {
    const calls = fakeShell((cmd, args) => {
      if (cmd === "plugin:dialog|open") return ["/data/a.json", "C:\\dati\\b.PNG"];
      if (cmd === "plugin:fs|read_file") return bytes(`bytes of ${(args as { path: string }).path}`);
      throw new Error(`unexpected ${cmd}`);
    });
    const files = await pickFiles({ extensions: ["json", "png"], multiple: true });
    expect(files.map((file) => [file.name, file.type])).toEqual([
      ["a.json", "application/json"],
      ["b.PNG", "image/png"],
    ]);
    expect(await files[1]?.text()).toBe("bytes of C:\\dati\\b.PNG");
    expect(calls[0]?.args).toEqual({
      multiple: true,
      directory: false,
      filters: [{ name: "File", extensions: ["json", "png"] }],
    });
  });

  it("answers null, or an empty list, when the dialog is cancelled; no filter without extensions", async () => {
    const calls = fakeShell(() => null);
    expect(await pickFiles()).toBeNull();
    expect(await pickFiles({ multiple: true })).toEqual([]);
    expect(calls.map((call) => call.args)).toEqual([
      { multiple: false, directory: false },
      { multiple: true, directory: false },
    ]);
  });

  it("passes a refused read on to the caller", async () => {
    fakeShell((cmd) => (cmd === "plugin:dialog|open" ? "/etc/shadow" : refuse("forbidden path: /etc/shadow")));
    await expect(pickFiles()).rejects.toBe("forbidden path: /etc/shadow");
  });

  it.each([
    ["a PDF name, typed without extension", "relazione.pdf", {}, "/tmp/relazione", ["pdf"], "/tmp/relazione.pdf"],
    ["a PDF name, typed in capitals", "relazione.pdf", {}, "/tmp/RELAZIONE.PDF", ["pdf"], "/tmp/RELAZIONE.PDF"],
    ["given extensions over the name's", "dati", { extensions: ["csv", "txt"] }, "/tmp/dati", ["csv", "txt"], "/tmp/dati.csv"],
    ["a name without extension and none given", "note", {}, "/tmp/note", null, "/tmp/note"],
  ])("chooseSaveTarget for %s", async (_name, name, options, typed, filter, path) => {
    const calls = fakeShell(() => typed);
    expect(await chooseSaveTarget(name, options)).toEqual({ kind: "desktop", path });
    expect(calls[0]?.cmd).toBe("plugin:dialog|save");
    expect(calls[0]?.args).toEqual(
      filter ? { defaultPath: name, filters: [{ name: "File", extensions: filter }] } : { defaultPath: name },
    );
  });

  it("saveFileAs writes the bytes to the chosen path, and nothing when cancelled", async () => {
    let typed: string | null = "/home/mario/Progetti & co/villa";
    const calls = fakeShell((cmd) => (cmd === "plugin:dialog|save" ? typed : null));
    const target = await saveFileAs(new Blob(["%PDF-1"]), "villa.pdf");
    expect(target).toEqual({ kind: "desktop", path: "/home/mario/Progetti & co/villa.pdf" });
    const write = calls[1];
    expect(write?.cmd).toBe("plugin:fs|write_file");
    expect(write?.headers.get("path")).toBe(encodeURIComponent("/home/mario/Progetti & co/villa.pdf"));
    expect(write?.headers.get("Content-Type")).toBe("application/octet-stream");
    expect(new TextDecoder().decode(write?.args as Uint8Array)).toBe("%PDF-1");

    typed = null;
    expect(await saveFileAs(new Blob(["x"]), "villa.pdf")).toBeNull();
    expect(calls).toHaveLength(3);
  });
});

describe("in a browser", () => {
  it("chooses the download name at once, without a dialog", async () => {
    vi.stubGlobal("window", {});
    const fetchMock = vi.fn();
    vi.stubGlobal("fetch", fetchMock);
    expect(await chooseSaveTarget("cavi.csv", { extensions: ["csv"] })).toEqual({ kind: "web", filename: "cavi.csv" });
    expect(fetchMock).not.toHaveBeenCalled();
  });
});
