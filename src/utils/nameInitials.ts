/**
 * Initials of a zone or floor name: one word gives its first two characters, several words the
 * first letter of each of the first three, upper-cased ("Sala Regia" SR, "Piano 1" P1).
 */
export function nameInitials(name: string): string {
  const words = name.trim().split(/\s+/).filter(Boolean);
  if (words.length === 0) return "";
  if (words.length === 1) return [...words[0]!].slice(0, 2).join("").toUpperCase();
  return words
    .slice(0, 3)
    .map((word) => [...word][0] ?? "")
    .join("")
    .toUpperCase();
}
