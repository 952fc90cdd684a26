// The names of the host methods a script may call, shared by the page and the sandbox worker.
import { DTO_KINDS } from "./snapshot";

/** The host methods a consent with a propose capability may call besides the read methods. */
export const WRITE_METHODS: readonly string[] = Object.freeze(["proposals.propose", "library.listTypes", "library.getType"]);

/** The host methods every script gets. */
export const SANDBOX_BASE_METHODS: readonly string[] = Object.freeze([
  "projects.list",
  "projects.summary",
  "search",
  ...DTO_KINDS.flatMap((kind) => [`${kind}.list`, `${kind}.get`]),
]);
