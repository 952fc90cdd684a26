// Inline files of a project (logos, raster backgrounds) are data URLs inside synchronised records:
// only a data URL is ever read, decoded here, so another address in a record is never fetched and
// its answer never uploaded into the project.

export class NotADataUrlError extends Error {
  constructor() {
    super("dataUrlToFile: only data: URLs are read");
    this.name = "NotADataUrlError";
  }
}

// The text between escapes is encoded a stretch at a time: one character at a time would split a
// character outside the basic plane into two halves that each encode as U+FFFD.
function percentDecoded(data: string): Uint8Array<ArrayBuffer> {
  const encoder = new TextEncoder();
  const parts: Uint8Array[] = [];
  let total = 0;
  const add = (bytes: Uint8Array) => {
    parts.push(bytes);
    total += bytes.length;
  };
  let last = 0;
  for (const match of data.matchAll(/%([0-9a-fA-F]{2})/g)) {
    if (match.index > last) add(encoder.encode(data.slice(last, match.index)));
    add(Uint8Array.of(parseInt(match[1]!, 16)));
    last = match.index + 3;
  }
  if (last < data.length) add(encoder.encode(data.slice(last)));
  const bytes = new Uint8Array(total);
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

function base64Decoded(data: string): Uint8Array<ArrayBuffer> {
  const binary = atob(decodeURIComponent(data).replace(/\s+/g, ""));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** The bytes of a data URL as a file; the type defaults to the URL's own, the name to "drawing". */
export async function dataUrlToFile(dataUrl: string, type: string | null = null, name: string | null = null): Promise<File> {
  const match = /^data:([^,]*),(.*)$/is.exec(typeof dataUrl === "string" ? dataUrl.trim() : "");
  if (!match) throw new NotADataUrlError();
  const header = match[1]!;
  const data = match[2]!;
  const base64 = /;base64$/i.test(header);
  const mediaType = (base64 ? header.slice(0, -";base64".length) : header).trim();
  const bytes = base64 ? base64Decoded(data) : percentDecoded(data);
  return new File([bytes], name ?? "drawing", { type: type ?? (mediaType === "" ? "text/plain;charset=US-ASCII" : mediaType.toLowerCase()) });
}
