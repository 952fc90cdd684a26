// Interface language runtime. Every interface text is written in Italian and passed through these
// functions. Until the language tables arrive, texts stay Italian and placeholders are filled.
export type TranslateParams = Record<string, unknown> | readonly unknown[];

function fill(text: string, params?: TranslateParams): string {
  if (params === undefined) return text;
  const values: Record<string, unknown> = Array.isArray(params)
    ? Object.fromEntries(params.map((value, index) => [String(index), value]))
    : (params as Record<string, unknown>);
  return text.replace(/\{([A-Za-z0-9_]+)\}/g, (whole, name: string) => {
    const value = values[name];
    return value === undefined || value === null ? whole : String(value);
  });
}

export function translate(text: string, params?: TranslateParams): string {
  return fill(text, params);
}

export function translateInContext(_context: string, text: string, params?: TranslateParams): string {
  return fill(text, params);
}

export function translatePlural(count: number, singular: string, plural: string, params?: TranslateParams): string {
  const positional = Array.isArray(params) ? Object.fromEntries(params.map((v, i) => [String(i), v])) : params;
  return fill(count === 1 ? singular : plural, { n: count, ...(positional as Record<string, unknown>) });
}
