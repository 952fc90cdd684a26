// The content hash of revisions: 32-bit FNV-1a over canonical JSON, one UTF-16 code unit at a
// time (never bytes), written as eight lower-case hexadecimal digits.
import { canonicalJson } from "./canonicalJson";

const OFFSET_BASIS = 2166136261;
const PRIME = 16777619;

export function fnv1aHex(text: string): string {
  let hash = OFFSET_BASIS;
  for (let i = 0; i < text.length; i += 1) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, PRIME) >>> 0;
  }
  return hash.toString(16).padStart(8, "0");
}

export function snapshotHash(snapshot: unknown): string {
  return fnv1aHex(canonicalJson(snapshot));
}
