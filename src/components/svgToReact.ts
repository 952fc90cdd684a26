// The page's way to show a renderer tree: React elements made from the same tree that print and
// export write out as SVG text.
import { createElement, type ReactElement } from "react";
import { attrText, svgToString, type SvgChild } from "../deviceRenderer/svgTree";

const camel = (name: string) => name.replace(/-([a-z])/g, (_, letter: string) => letter.toUpperCase());

function styleObject(text: string): Record<string, string> {
  const style: Record<string, string> = {};
  for (const declaration of text.split(";")) {
    const colon = declaration.indexOf(":");
    if (colon > 0) style[camel(declaration.slice(0, colon).trim())] = declaration.slice(colon + 1).trim();
  }
  return style;
}

function props(attrs: Readonly<Record<string, unknown>>, key: string | number | undefined): Record<string, unknown> {
  const result: Record<string, unknown> = key === undefined ? {} : { key };
  for (const [name, value] of Object.entries(attrs)) {
    const text = attrText(value as string | number | null | undefined);
    if (text === null) continue;
    if (name === "style") result.style = styleObject(text);
    else if (name === "class") result.className = text;
    else result[name.startsWith("data-") || name.startsWith("aria-") ? name : camel(name)] = text;
  }
  return result;
}

export function svgToReact(node: SvgChild, key?: string | number): ReactElement | string {
  if (typeof node === "string") return node;
  return createElement(node.tag, props(node.attrs, key), ...node.children.map((child, index) => svgToReact(child, index)));
}

/**
 * A large tree (a printed sheet) as markup for a host element's `dangerouslySetInnerHTML`: the
 * browser parses it at once instead of React building an element per node. `svgToString` escapes
 * every text and attribute value.
 */
export function svgMarkup(node: SvgChild): { __html: string } {
  return { __html: svgToString(node) };
}
