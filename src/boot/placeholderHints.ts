// A placeholder cut off by a narrow input is offered whole as the input's tooltip.
const HINT_MARK = "data-placeholder-hint";

let measuring: CanvasRenderingContext2D | null | undefined;

function textWidth(text: string, style: CSSStyleDeclaration): number | null {
  measuring ??= document.createElement("canvas").getContext("2d");
  if (!measuring) return null;
  // The shorthand is empty in some browsers; build it from its parts.
  measuring.font = `${style.fontStyle} ${style.fontVariant} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
  return measuring.measureText(text).width;
}

export function updatePlaceholderHint(input: HTMLInputElement): void {
  const placeholder = input.placeholder;
  if (!placeholder) return;
  const style = getComputedStyle(input);
  const width = textWidth(placeholder, style);
  if (width === null) return;
  const inner = input.clientWidth - (parseFloat(style.paddingLeft) || 0) - (parseFloat(style.paddingRight) || 0);
  const marked = input.hasAttribute(HINT_MARK);
  if (width > inner + 1) {
    // A title of the input's own is left alone.
    if (input.title && !marked) return;
    input.title = placeholder;
    input.setAttribute(HINT_MARK, "");
  } else if (marked) {
    input.removeAttribute("title");
    input.removeAttribute(HINT_MARK);
  }
}

function onPointerOrFocus(event: Event): void {
  if (event.target instanceof HTMLInputElement) updatePlaceholderHint(event.target);
}

export function installPlaceholderHints(target: Window): void {
  target.addEventListener("pointerover", onPointerOrFocus, true);
  target.addEventListener("focusin", onPointerOrFocus, true);
}
