// Finds every translation key in the page's code: the literal texts of the three translate calls
// and of the marking functions. A call whose text is not a literal is refused unless a comment
// right before it says `i18n-marked` (its texts are then marked where they are written).
import { parseSync } from "vite";
import { contextKey } from "../../src/i18n/runtime";

export type CodeKey =
  | { readonly kind: "plain"; readonly text: string }
  | { readonly kind: "context"; readonly context: string; readonly text: string }
  | { readonly kind: "plural"; readonly singular: string; readonly plural: string };

export interface SourceFile {
  readonly path: string;
  readonly text: string;
}

export interface FoundKey {
  readonly key: CodeKey;
  /** "path:line" of every place it is written. */
  readonly sites: string[];
}

export interface Extraction {
  /** By identity: the table key, with the singular for plural pairs. */
  readonly keys: Map<string, FoundKey>;
  readonly problems: string[];
}

export const MARKED_COMMENT = "i18n-marked";

interface CallShape {
  readonly kind: CodeKey["kind"];
  /** Argument positions of the key's texts, in the order of the CodeKey's fields. */
  readonly at: readonly number[];
  /** Markers must always be literal: they are where dynamic texts get declared. */
  readonly marker: boolean;
}

const CALLS: Readonly<Record<string, CallShape>> = {
  translate: { kind: "plain", at: [0], marker: false },
  translateInContext: { kind: "context", at: [0, 1], marker: false },
  translatePlural: { kind: "plural", at: [1, 2], marker: false },
  markForTranslation: { kind: "plain", at: [0], marker: true },
  markForTranslationInContext: { kind: "context", at: [0, 1], marker: true },
  markPluralForTranslation: { kind: "plural", at: [0, 1], marker: true },
};

// "../i18n", "src/i18n", "./i18n/index.ts" and the like.
const I18N_MODULE = /(^|\/)i18n(\/index)?(\.[cm]?[jt]sx?)?$/;

interface Node {
  readonly type: string;
  readonly start: number;
  readonly end: number;
  readonly [field: string]: unknown;
}

function isNode(value: unknown): value is Node {
  return typeof value === "object" && value !== null && typeof (value as Node).type === "string";
}

function walk(value: unknown, parent: Node | undefined, visit: (node: Node, parent: Node | undefined) => void): void {
  if (Array.isArray(value)) {
    for (const item of value) walk(item, parent, visit);
    return;
  }
  if (!isNode(value)) return;
  visit(value, parent);
  for (const child of Object.values(value)) if (typeof child === "object" && child !== null) walk(child, value, visit);
}

/** The texts an expression can be, when the code spells them all out; else undefined. */
function staticTexts(node: unknown): string[] | undefined {
  if (!isNode(node)) return undefined;
  switch (node.type) {
    case "Literal":
      return typeof node.value === "string" ? [node.value] : undefined;
    case "TemplateLiteral": {
      const quasis = node.quasis as Node[];
      const cooked = (quasis[0]?.value as { cooked?: unknown } | undefined)?.cooked;
      return (node.expressions as unknown[]).length === 0 && typeof cooked === "string" ? [cooked] : undefined;
    }
    case "ConditionalExpression": {
      const [yes, no] = [staticTexts(node.consequent), staticTexts(node.alternate)];
      return yes && no ? [...yes, ...no] : undefined;
    }
    case "ParenthesizedExpression":
    case "TSAsExpression":
    case "TSSatisfiesExpression":
      return staticTexts(node.expression);
    default:
      return undefined;
  }
}

function combinations(lists: readonly string[][]): string[][] {
  return lists.reduce<string[][]>((done, list) => done.flatMap((prefix) => list.map((text) => [...prefix, text])), [[]]);
}

function makeKey(kind: CodeKey["kind"], texts: readonly string[]): CodeKey {
  const [first = "", second = ""] = texts;
  if (kind === "plain") return { kind, text: first };
  if (kind === "context") return { kind, context: first, text: second };
  return { kind, singular: first, plural: second };
}

export function keyIdentity(key: CodeKey): string {
  if (key.kind === "plain") return key.text;
  if (key.kind === "context") return contextKey(key.context, key.text);
  return `plural|${key.plural}\u0000${key.singular}`;
}

function lineStarts(text: string): number[] {
  const starts = [0];
  for (let index = text.indexOf("\n"); index !== -1; index = text.indexOf("\n", index + 1)) starts.push(index + 1);
  return starts;
}

function lineOf(starts: readonly number[], offset: number): number {
  let low = 0;
  let high = starts.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if ((starts[middle] as number) <= offset) low = middle;
    else high = middle - 1;
  }
  return low + 1;
}

function propertyName(node: unknown): string | undefined {
  if (!isNode(node)) return undefined;
  if (node.type === "Identifier") return node.name as string;
  return node.type === "Literal" && typeof node.value === "string" ? node.value : undefined;
}

export function extractKeys(files: readonly SourceFile[]): Extraction {
  const keys = new Map<string, FoundKey>();
  const problems: string[] = [];

  for (const file of files) {
    const parsed = parseSync(file.path, file.text);
    if (parsed.errors.length > 0) {
      problems.push(`${file.path}: cannot be parsed: ${parsed.errors[0]?.message}`);
      continue;
    }
    const starts = lineStarts(file.text);
    const where = (node: Node) => `${file.path}:${lineOf(starts, node.start)}`;
    const markedLines = new Set(
      parsed.comments.filter((comment) => comment.value.includes(MARKED_COMMENT)).map((comment) => lineOf(starts, comment.end)),
    );
    const isMarked = (node: Node) => {
      const line = lineOf(starts, node.start);
      return markedLines.has(line) || markedLines.has(line - 1);
    };

    // Local names of the i18n module's functions, and namespace imports of it.
    const locals = new Map<string, string>();
    const namespaces = new Set<string>();
    for (const statement of parsed.program.body as unknown as Node[]) {
      if (statement.type !== "ImportDeclaration" || !I18N_MODULE.test((statement.source as Node).value as string)) continue;
      for (const specifier of statement.specifiers as Node[]) {
        const local = (specifier.local as Node).name as string;
        if (specifier.type === "ImportNamespaceSpecifier") namespaces.add(local);
        const imported = propertyName(specifier.imported);
        if (specifier.type === "ImportSpecifier" && imported && Object.hasOwn(CALLS, imported)) locals.set(local, imported);
      }
    }
    if (locals.size === 0 && namespaces.size === 0) continue;

    const calledFunction = (node: Node): string | undefined => {
      if (node.type === "Identifier") return locals.get(node.name as string);
      if (node.type !== "MemberExpression" || node.computed) return undefined;
      const object = node.object as Node;
      const name = propertyName(node.property);
      return object.type === "Identifier" && namespaces.has(object.name as string) && name && Object.hasOwn(CALLS, name)
        ? name
        : undefined;
    };

    walk(parsed.program, undefined, (node, parent) => {
      const name = calledFunction(node);
      if (!name) return;
      if (node.type === "Identifier" && parent) {
        // Import lines, `obj.translate`, `{ translate: … }` and type queries are not uses.
        if (parent.type === "ImportSpecifier" || parent.type === "TSTypeQuery") return;
        if (parent.type === "MemberExpression" && parent.property === node && !parent.computed) return;
        // A shorthand `{ translate }` is reported once, at its value.
        if (parent.type === "Property" && parent.key === node && parent.value !== node && !parent.computed) return;
      }
      if (parent?.type !== "CallExpression" || parent.callee !== node) {
        problems.push(`${where(node)}: ${name} is passed on as a value; its texts would escape the check`);
        return;
      }
      const shape = CALLS[name] as CallShape;
      const args = parent.arguments as unknown[];
      const texts = shape.at.map((index) => staticTexts(args[index]));
      if (texts.some((found) => found === undefined)) {
        if (shape.marker || !isMarked(parent)) {
          problems.push(
            shape.marker
              ? `${where(parent)}: ${name} needs literal texts`
              : `${where(parent)}: ${name} is given a text that is not a literal; mark its texts and put an "${MARKED_COMMENT}" comment before the call`,
          );
        }
        return;
      }
      for (const combination of combinations(texts as string[][])) {
        const key = makeKey(shape.kind, combination);
        const identity = keyIdentity(key);
        const found = keys.get(identity) ?? { key, sites: [] };
        found.sites.push(where(parent));
        keys.set(identity, found);
      }
    });
  }
  return { keys, problems };
}
