// Opening and saving files: native dialogs and file commands in the desktop build, a file input and
// a download link in the browser. Every file the application writes goes through here.
import { isDesktop } from "./runtimeInfo";

const DESKTOP = "desktop";

export type SaveTarget = { kind: "web"; filename: string } | { kind: typeof DESKTOP; path: string };

export interface PickOptions {
  accept?: string;
  extensions?: string[];
  multiple?: boolean;
}

export interface SaveOptions {
  extensions?: string[];
}

const FILE_TYPES: Record<string, string> = {
  json: "application/json",
  xlsx: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
  csv: "text/csv",
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  pdf: "application/pdf",
  svg: "image/svg+xml",
};
const BINARY = "application/octet-stream";

/** The lower-cased text after the last point of the name, or "" when it has none. */
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
}

export function fileTypeFor(name: string): string {
  return FILE_TYPES[extensionOf(name)] ?? BINARY;
}

/** The last component of a path, whichever separator it uses. */
export function baseName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

/** The path with a point and the first extension appended unless it already ends with one of them. */
export function withSaveExtension(path: string, extensions: readonly string[]): string {
  const lower = path.toLowerCase();
  if (extensions.length === 0 || extensions.some((ext) => lower.endsWith(`.${ext.toLowerCase()}`))) return path;
  return `${path}.${extensions[0]}`;
}

const fileFilters = (extensions: readonly string[] | undefined) =>
  extensions && extensions.length > 0 ? [{ name: "File", extensions: [...extensions] }] : undefined;

async function pickOnDesktop(extensions: string[] | undefined, multiple: boolean): Promise<File[]> {
  const { openDialog, readFile } = await import("./plugins");
  const picked = await openDialog({ multiple, directory: false, filters: fileFilters(extensions) });
  if (picked === null) return [];
  const paths = Array.isArray(picked) ? picked : [picked];
  return Promise.all(
    paths.map(async (path) => {
      const name = baseName(path);
      return new File([await readFile(path)], name, { type: fileTypeFor(name) });
    }),
  );
}

function pickInBrowser(accept: string | undefined, multiple: boolean): Promise<File[]> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.multiple = multiple;
    if (accept) input.accept = accept;
    input.style.display = "none";
    let answered = false;
    const answer = (files: File[]) => {
      if (answered) return;
      answered = true;
      input.remove();
      resolve(files);
    };
    input.addEventListener("change", () => answer(Array.from(input.files ?? [])));
    input.addEventListener("cancel", () => answer([]));
    document.body.append(input);
    input.click();
  });
}

/** One file or null; with `multiple`, a list (empty when cancelled). */
export function pickFiles(options: PickOptions & { multiple: true }): Promise<File[]>;
export function pickFiles(options?: PickOptions & { multiple?: false }): Promise<File | null>;
export async function pickFiles(options: PickOptions = {}): Promise<File | File[] | null> {
  const multiple = options.multiple ?? false;
  const files = isDesktop()
    ? await pickOnDesktop(options.extensions, multiple)
    : await pickInBrowser(options.accept, multiple);
  return multiple ? files : (files[0] ?? null);
}

/** Null when the user cancelled. The browser has no dialog: it downloads under the given name. */
export async function chooseSaveTarget(name: string, options: SaveOptions = {}): Promise<SaveTarget | null> {
  if (!isDesktop()) return { kind: "web", filename: name };
  const own = extensionOf(name);
  const extensions = options.extensions?.length ? options.extensions : own ? [own] : [];
  const { saveDialog } = await import("./plugins");
  const path = await saveDialog({ defaultPath: name, filters: fileFilters(extensions) });
  return path === null ? null : { kind: DESKTOP, path: withSaveExtension(path, extensions) };
}

export async function writeSaveTarget(target: SaveTarget, blob: Blob): Promise<void> {
  if (target.kind === "web") {
    const url = URL.createObjectURL(blob);
    const anchor = document.createElement("a");
    anchor.href = url;
    anchor.download = target.filename;
    anchor.style.display = "none";
    document.body.append(anchor);
    anchor.click();
    anchor.remove();
    // Some browsers resolve the address only after the click's turn; revoke it on the next one.
    setTimeout(() => URL.revokeObjectURL(url), 0);
    return;
  }
  const { writeFile } = await import("./plugins");
  await writeFile(target.path, new Uint8Array(await blob.arrayBuffer()));
}

/** The target written to, or null when the user cancelled. */
export async function saveFileAs(blob: Blob, name: string, options: SaveOptions = {}): Promise<SaveTarget | null> {
  const target = await chooseSaveTarget(name, options);
  if (target) await writeSaveTarget(target, blob);
  return target;
}

export function readFileAsText(file: Blob): Promise<string> {
  return file.text();
}

export async function readFileAsBytes(file: Blob): Promise<Uint8Array> {
  return new Uint8Array(await file.arrayBuffer());
}

/** Without FileReader, which Node (the tests) lacks; an untyped blob is octet-stream, as there. */
export async function readFileAsDataUrl(file: Blob): Promise<string> {
  const bytes = await readFileAsBytes(file);
  let binary = "";
  // Chunks keep String.fromCharCode's argument list short.
  for (let at = 0; at < bytes.length; at += 0x8000) binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  return `data:${file.type || "application/octet-stream"};base64,${btoa(binary)}`;
}

/** Whether a drag carries files (not text or links). */
export function carriesFiles(event: { dataTransfer?: DataTransfer | null }): boolean {
  const types = event.dataTransfer?.types;
  return types ? Array.from(types).includes("Files") : false;
}

export type DropDecision = { accept: File } | { reject: File } | null;

/** The first file with one of the extensions (any file without a list), else the first to refuse. */
export function chooseDroppedFile(files: readonly File[], extensions?: readonly string[]): DropDecision {
  const first = files[0];
  if (!first) return null;
  const wanted = extensions?.map((ext) => ext.toLowerCase());
  const match = wanted?.length ? files.find((file) => wanted.includes(extensionOf(file.name))) : first;
  return match ? { accept: match } : { reject: first };
}
