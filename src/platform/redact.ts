// Strips what could identify a user, a customer site or a secret from an error message before it
// is kept for support diagnostics. The rules run in order; each sees the output of the one before.

export const REDACTED_MESSAGE_LIMIT = 200;

const TLDS = new Set(
  "local lan home internal intranet corp localdomain arpa com net org eu it io dev app cloud co uk de fr es ch at nl be us info biz".split(
    " ",
  ),
);

function hostOrKeep(name: string): string {
  const host = name.replace(/:\d+$/, "");
  if (!/[A-Za-z]/.test(host)) return name;
  const tld = host.slice(host.lastIndexOf(".") + 1).toLowerCase();
  return /[-\d]/.test(host) || TLDS.has(tld) ? "‹host›" : name;
}

const tokenIfMixed = (run: string) => (/\d/.test(run) && /[A-Za-z]/.test(run) ? "‹token›" : run);

const HEX4 = "[0-9A-Fa-f]{1,4}";
const SEGMENT = "[^\\\\/\\s<>()[\\]{},;\"'`]+";
const FILE_EXTENSIONS = "zunta|json|xlsx|xls|csv|pdf|dwg|dxf|svg|png|jpeg|jpg|heic|zip";

type Replacement = string | ((match: string) => string);

const RULES: ReadonlyArray<readonly [RegExp, Replacement]> = [
  // Quoted passages, whichever quote marks they use.
  [/["'`«“‘][^"'`»”’]*["'`»”’]/g, "‹…›"],
  [/[A-Za-z][A-Za-z0-9+.-]*:\/\/\S+/g, "‹url›"],
  [/[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}/g, "‹email›"],
  [/\b[0-9A-Fa-f]{2}(?:[:-][0-9A-Fa-f]{2}){5}\b/g, "‹mac›"],
  [/\b\d{1,3}(?:\.\d{1,3}){3}\b/g, "‹ip›"],
  [new RegExp(`(?<![\\w:])(?:${HEX4}:){3,7}${HEX4}(?![\\w:])`, "g"), "‹ip›"],
  [new RegExp(`(?<![\\w:])(?:${HEX4}(?::${HEX4}){0,6})?::(?:${HEX4}(?::${HEX4}){0,6})?(?![\\w:])`, "g"), "‹ip›"],
  // A path may hold spaces, so it runs on to a closing mark, a separator of list items or the line end.
  [new RegExp(`(^|[ \\t(=:])(?:[A-Za-z]:[\\\\/]|[\\\\/]${SEGMENT}[\\\\/])[^)\\]}>,;"'\`\\r\\n]*`, "gm"), "$1‹path›"],
  [new RegExp(`(?:[A-Za-z]:)?(?:[\\\\/]${SEGMENT}){2,}`, "g"), "‹path›"],
  // The extension must end the name: "api.zunta.app" is a host, not a file.
  [new RegExp(`[^\\s\\\\/<>()[\\]{},;:"'\`]+\\.(?:${FILE_EXTENSIONS})(?![\\w-])(?!\\.[A-Za-z0-9])`, "gi"), "‹file›"],
  [/\b(?:[A-Za-z0-9-]+\.)+[A-Za-z0-9-]+(?::\d{1,5})?\b/g, hostOrKeep],
  // Before the token runs, which would otherwise swallow a UUID whole.
  [/\b[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\b/g, "‹id›"],
  [/\beyJ[A-Za-z0-9_-]*\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+/g, "‹token›"],
  [/[A-Za-z0-9_-]{24,}/g, "‹token›"],
  [/[A-Za-z0-9_-]{16,}/g, tokenIfMixed],
  [/\d{5,}/g, "‹n›"],
];

export function redactMessage(text: string): string {
  let message = String(text);
  for (const [pattern, replacement] of RULES) {
    message =
      typeof replacement === "string" ? message.replace(pattern, replacement) : message.replace(pattern, replacement);
  }
  return message.slice(0, REDACTED_MESSAGE_LIMIT);
}
