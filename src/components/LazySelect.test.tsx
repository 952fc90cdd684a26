// @vitest-environment jsdom
// A closed select holds only what it shows; reaching it builds every option, disabled ones kept.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { LazySelect, type LazySelectOption } from "./LazySelect";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const OPTIONS: LazySelectOption[] = [
  { value: "amb", label: "Sala (ambigua)", disabled: true },
  { value: "z1", label: "Sala PT" },
  { value: "z2", label: "Sala P1" },
];
let root: Root | null = null;

function show(value: string, options: readonly LazySelectOption[] = OPTIONS): HTMLSelectElement {
  const host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(<LazySelect value={value} options={options} onChange={() => undefined} />));
  return host.querySelector("select")!;
}

const shown = (select: HTMLSelectElement) => [...select.options].map((option) => [option.value, option.disabled]);

afterEach(() => {
  act(() => root?.unmount());
  root = null;
  document.body.replaceChildren();
});

describe("LazySelect", () => {
  it.each<[string, string, (string | boolean)[][]]>([
    ["its value", "z2", [["z2", false]]],
    ["a disabled value, still disabled", "amb", [["amb", true]]],
    ["for an unknown value, the first enabled option, as the browser would pick", "gone", [["z1", false]]],
  ])("shows only %s until reached", (_name, value, expected) => {
    const select = show(value);
    expect(shown(select)).toEqual(expected);
    expect(select.value).toBe(expected[0]![0]);
  });

  it.each([
    ["focus", (select: HTMLSelectElement) => select.focus()],
    ["pointer", (select: HTMLSelectElement) => select.dispatchEvent(new Event("pointerdown", { bubbles: true }))],
  ])("builds every option when reached by %s, keeping the value and the disabled entry", (_name, reach) => {
    const select = show("amb");
    act(() => reach(select));
    expect(shown(select)).toEqual([
      ["amb", true],
      ["z1", false],
      ["z2", false],
    ]);
    expect(select.value).toBe("amb");
  });
});
