// Standard base64 of bytes and back, for files carried inside JSON (backups, data addresses).

/** Bytes per `String.fromCharCode` call: its argument list has a limit. */
const CHUNK = 32_768;

/** One base64 text: the chunks only build the binary string, so padding stays at the end. */
export function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  for (let at = 0; at < bytes.length; at += CHUNK) binary += String.fromCharCode(...bytes.subarray(at, at + CHUNK));
  return btoa(binary);
}

const STANDARD = /^[A-Za-z0-9+/]*={0,2}$/;

/** The bytes of a standard, padded base64 text; null when the text is not one. */
export function base64ToBytes(text: string): Uint8Array<ArrayBuffer> | null {
  if (text.length % 4 !== 0 || !STANDARD.test(text)) return null;
  let binary: string;
  try {
    binary = atob(text);
  } catch {
    return null;
  }
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
