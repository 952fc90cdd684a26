// The one error an agent ever receives from the page. Its texts are fixed and carry no project
// data, so a refusal tells an agent only its kind.

export const HOST_ERROR_MESSAGES = Object.freeze({
  unauthorized: "Access to the project data is not authorised.",
  not_available: "The requested data is not available.",
  too_large: "The response would be too large; narrow the request.",
  limit_exceeded: "A usage limit was exceeded.",
  timeout: "The operation took too long.",
  bad_request: "The request is not valid.",
  internal: "Internal error.",
});

export type HostErrorCode = keyof typeof HOST_ERROR_MESSAGES;

export function isHostErrorCode(value: unknown): value is HostErrorCode {
  return typeof value === "string" && Object.hasOwn(HOST_ERROR_MESSAGES, value);
}

export class HostError extends Error {
  readonly code: HostErrorCode;

  /** A code outside the table gives `internal`. */
  constructor(code: HostErrorCode | (string & {})) {
    const known: HostErrorCode = isHostErrorCode(code) ? code : "internal";
    super(`[${known}] ${HOST_ERROR_MESSAGES[known]}`);
    this.name = "HostError";
    this.code = known;
  }
}

/** A `HostError` passes unchanged; anything else becomes `internal`, never with its own text. */
export function toHostError(value: unknown): HostError {
  return value instanceof HostError ? value : new HostError("internal");
}
