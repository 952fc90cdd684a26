import { describe, expect, it } from "vitest";
import { installFileDropGuard } from "./fileDropGuard";

function drag(type: string, types: string[], handledBefore = false) {
  const dataTransfer = { types, dropEffect: "copy" };
  const event = Object.assign(new Event(type, { cancelable: true }), { dataTransfer });
  if (handledBefore) event.preventDefault();
  return { event, dataTransfer };
}

describe("installFileDropGuard", () => {
  it.each([
    ["files dragged over no zone: refused with the not-allowed cursor", "dragover", ["Files"], false, true, "none"],
    ["files dragged over a zone that took them", "dragover", ["Files"], true, true, "copy"],
    ["text dragged anywhere", "dragover", ["text/plain"], false, false, "copy"],
    ["files dropped outside a zone: not opened", "drop", ["text/uri-list", "Files"], false, true, "copy"],
    ["text dropped", "drop", ["text/plain"], false, false, "copy"],
  ])("%s", (_name, type, types, handledBefore, prevented, effect) => {
    const target = new EventTarget();
    installFileDropGuard(target as unknown as Window);
    const { event, dataTransfer } = drag(type, types, handledBefore);
    target.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(prevented);
    expect(dataTransfer.dropEffect).toBe(effect);
  });
});
