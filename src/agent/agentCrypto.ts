// Random ids, digests and the token comparison of agent access. The token itself is never stored:
// only its SHA-256 digest, which is also what the relay receives.
import { sha256Hex } from "../platform/digest";

export interface AgentCrypto {
  /** `bytes` random bytes as 2·bytes lower-case hexadecimal characters. */
  randomHex(bytes: number): string;
  /** SHA-256 of the text's UTF-8 bytes, lower-case hexadecimal. */
  hashText(text: string): Promise<string>;
}

export function randomHex(bytes: number): string {
  const buffer = new Uint8Array(bytes);
  globalThis.crypto.getRandomValues(buffer);
  return Array.from(buffer, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

export const hashText = (text: string): Promise<string> => sha256Hex(text);

export const platformCrypto: AgentCrypto = Object.freeze({ randomHex, hashText });

/** No early exit: the time taken does not depend on where two digests of one length differ. */
export function constantTimeEqual(a: unknown, b: unknown): boolean {
  if (typeof a !== "string" || typeof b !== "string" || a.length !== b.length) return false;
  let diff = 0;
  for (let i = 0; i < a.length; i += 1) diff |= a.charCodeAt(i) ^ b.charCodeAt(i);
  return diff === 0;
}

export const TOKEN_PREFIX = "zat_";
/** The prefix and 64 hexadecimal characters. */
export const TOKEN_LENGTH = TOKEN_PREFIX.length + 64;
/** Longer presented tokens are refused before any hashing. */
export const TOKEN_PRESENTED_MAX = 256;

export function mintToken(crypto: AgentCrypto): string {
  return TOKEN_PREFIX + crypto.randomHex(32);
}
