// The project command palette's key: Ctrl+K, or Cmd+K on Apple devices, with neither Shift nor Alt.
import type { Platform } from "../platform/runtimeInfo";

export interface ShortcutKey {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

export function isPaletteShortcut(event: ShortcutKey): boolean {
  return (event.ctrlKey || event.metaKey) && !event.shiftKey && !event.altKey && event.key.toLowerCase() === "k";
}

export function paletteShortcutLabel(platform: Platform): string {
  return platform === "macOS" || platform === "iOS" ? "⌘K" : "Ctrl+K";
}
