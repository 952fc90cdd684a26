// The slug of a custom library type's name, shared by every place that makes a custom type id.

/** Lower case, trimmed, each run of characters other than a-z and 0-9 made one "-", no "-" at either end. */
export function typeSlug(name: string): string {
  return name
    .trim()
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "");
}
