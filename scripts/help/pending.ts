// Areas whose help content is still to be written, because their screens are being rebuilt. The
// help shows them as not loaded; this list only shrinks.
export const PENDING_AREAS: readonly string[] = [
  "search",
  "account",
  "preferences",
  "updates",
  "projects",
  "library",
  "organizations",
  "clients",
  "overview",
];
