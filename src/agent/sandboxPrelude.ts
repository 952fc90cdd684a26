// The script that runs in every fresh sandbox context before the agent's code: it takes the two
// host functions off the global object, keeps private copies of the built-ins it relies on (so a
// script that replaces `JSON.parse` or `String.prototype.slice` changes nothing here), and defines
// the host method stubs, `console` and the result encoder.
import { SANDBOX_BASE_METHODS, WRITE_METHODS } from "./hostMethods";

/** The extra methods an `exec` may ask for, in their fixed order. */
export function honouredExtraMethods(asked: unknown): string[] {
  const list = Array.isArray(asked) ? asked : [];
  return WRITE_METHODS.filter((method) => list.includes(method));
}

/** The stubs as [group, [[member, full method name], ...]] in the order the groups first occur. */
export function buildHostStubs(extraMethods: readonly string[]): [string, [string, string][]][] {
  const groups = new Map<string, [string, string][]>();
  for (const method of [...SANDBOX_BASE_METHODS, ...extraMethods]) {
    const dot = method.indexOf(".");
    if (dot < 0) continue;
    const group = method.slice(0, dot);
    const members = groups.get(group) ?? [];
    members.push([method.slice(dot + 1), method]);
    groups.set(group, members);
  }
  return [...groups.entries()];
}

export function buildSandboxPrelude(extraMethods: readonly string[]): string {
  const stubs = JSON.stringify(buildHostStubs(extraMethods));
  return `(() => {
  "use strict";
  const g = globalThis;
  const host = g.__host;
  const log = g.__log;
  delete g.__host;
  delete g.__log;
  const apply = Reflect.apply;
  const slice = String.prototype.slice;
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const Str = String;
  const define = Object.defineProperty;
  const freeze = Object.freeze;
  const TypeErr = TypeError;
  const fixed = (value, enumerable) => ({ value, enumerable, writable: false, configurable: false });

  define(g, "__clip", {
    value: (text, n) => (typeof text === "string" ? apply(slice, text, [0, n]) : ""),
    enumerable: false,
    writable: false,
    configurable: true,
  });

  // The host refuses an over-long argument or a call past the limit at once, inside the call.
  const call = (method, arg) => {
    const json = arg === undefined ? "" : stringify(arg);
    const answer = host(method, typeof json === "string" ? json : "");
    return (async () => parse(await answer))();
  };
  const stubs = ${stubs};
  for (let i = 0; i < stubs.length; i += 1) {
    const group = stubs[i];
    const namespace = {};
    for (let j = 0; j < group[1].length; j += 1) {
      const full = group[1][j][1];
      namespace[group[1][j][0]] = (arg) => call(full, arg);
    }
    define(g, group[0], fixed(freeze(namespace), true));
  }
  define(g, "search", fixed((arg) => call("search", arg), true));

  const format = (value) => {
    if (typeof value === "string") return value;
    if (value === undefined) return "undefined";
    try {
      if (typeof value === "function" || typeof value === "symbol") return Str(value);
      const json = stringify(value);
      return json === undefined ? Str(value) : json;
    } catch {
      return "[unserialisable]";
    }
  };
  const line = (...args) => {
    let text = "";
    for (let i = 0; i < args.length; i += 1) text += (i === 0 ? "" : " ") + format(args[i]);
    log(text);
  };
  define(g, "console", fixed(freeze({ log: line, info: line, warn: line, error: line, debug: line }), false));

  define(g, "__json", fixed((value) => {
    const json = stringify(value === undefined ? null : value);
    if (typeof json !== "string") throw new TypeErr("result is not JSON-serialisable");
    return json;
  }, false));
})();
`;
}

/** The agent's code as the body of an async function whose result is encoded by `__json`. */
export function wrapAgentCode(code: string): string {
  return `globalThis.__main = async () => { const __v = await (async () => {\n${code}\n})(); return __json(__v); };`;
}
