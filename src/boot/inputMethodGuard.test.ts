import { describe, expect, it } from "vitest";
import { installInputMethodGuard } from "./inputMethodGuard";

function keyEvent(type: string, fields: { isComposing: boolean; keyCode: number }): Event {
  return Object.assign(new Event(type, { bubbles: true }), fields);
}

describe("installInputMethodGuard", () => {
  it.each([
    ["a key of a composition", "keydown", { isComposing: true, keyCode: 65 }, false],
    ["a key the input method is processing", "keyup", { isComposing: false, keyCode: 229 }, false],
    ["an ordinary key", "keydown", { isComposing: false, keyCode: 75 }, true],
  ])("%s reaches the application's handlers: %s", (_name, type, fields, reaches) => {
    const target = new EventTarget();
    installInputMethodGuard(target);
    let seen = 0;
    target.addEventListener(type, () => (seen += 1), true);
    target.addEventListener(type, () => (seen += 1));
    target.dispatchEvent(keyEvent(type, fields));
    expect(seen).toBe(reaches ? 2 : 0);
  });
});
