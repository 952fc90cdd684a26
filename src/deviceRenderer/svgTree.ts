// A drawing as a plain tree of SVG elements: built once by the renderer, then either handed to
// the page (see react.ts) or written out as SVG text for print and export.

export type SvgAttrValue = string | number | null | undefined;

export interface SvgNode {
  tag: string;
  /** SVG attribute names as written in SVG ("stroke-width"); null and undefined are left out. */
  attrs: Readonly<Record<string, SvgAttrValue>>;
  children: readonly SvgChild[];
}

export type SvgChild = SvgNode | string;

export function svgNode(tag: string, attrs: Record<string, SvgAttrValue> = {}, children: readonly (SvgChild | null | undefined | false)[] = []): SvgNode {
  return { tag, attrs, children: children.filter((child): child is SvgChild => child !== null && child !== undefined && child !== false) };
}

/** Numbers with at most three decimals and never "-0", so output stays short and stable. */
export function formatSvgNumber(value: number): string {
  if (!Number.isFinite(value)) return "0";
  const rounded = Math.round(value * 1000) / 1000;
  return Object.is(rounded, -0) ? "0" : String(rounded);
}

export function attrText(value: SvgAttrValue): string | null {
  if (value === null || value === undefined) return null;
  return typeof value === "number" ? formatSvgNumber(value) : value;
}

const escapeText = (text: string) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
const escapeAttr = (text: string) => escapeText(text).replace(/"/g, "&quot;");

/** The tree as SVG markup; give the root `xmlns` when the text stands alone. */
export function svgToString(node: SvgChild): string {
  if (typeof node === "string") return escapeText(node);
  let attrs = "";
  for (const [name, value] of Object.entries(node.attrs)) {
    const text = attrText(value);
    if (text !== null) attrs += ` ${name}="${escapeAttr(text)}"`;
  }
  if (node.children.length === 0) return `<${node.tag}${attrs}/>`;
  return `<${node.tag}${attrs}>${node.children.map(svgToString).join("")}</${node.tag}>`;
}

/** Every node of the tree, depth first, for tests and lookups. */
export function* walkSvg(node: SvgChild): Generator<SvgNode> {
  if (typeof node === "string") return;
  yield node;
  for (const child of node.children) yield* walkSvg(child);
}
