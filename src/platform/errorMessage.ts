// What to show of a thrown value: anything may be thrown, and not everything carries a message.

/** The value's own non-empty message, else `fallback` (by default the value as text). */
export function errorMessage(error: unknown, fallback?: string): string {
  const message = typeof error === "object" && error !== null ? (error as { message?: unknown }).message : undefined;
  if (typeof message === "string" && message !== "") return message;
  return fallback ?? String(error);
}
