// The product codes of an organisation's library, for matching an imported workbook's rows: each
// custom device and type override with a part number, read in pages. A server that refuses the
// narrow selection of two data fields gets asked for the entries' whole data instead.
import type { PostgrestError } from "@supabase/supabase-js";
import { backendClient } from "../cloud/backendClient";
import { CloudError, toCloudError } from "../cloud/cloudError";
import { formatNumber, translate } from "../i18n";
import { isRecord } from "../model/records";
import type { CodeIndex } from "../utils/standardExcelImport";

export const CODE_PAGE = 1_000;
export const MAX_CODE_PAGES = 50;

const KINDS = ["custom_device", "device_type_override"] as const;

interface CodePage {
  data: unknown[] | null;
  error: PostgrestError | null;
}

/** One page of entries (`from`..`to`), with the narrow or the whole selection. */
export type ReadCodePage = (narrow: boolean, from: number, to: number) => PromiseLike<CodePage>;

export interface CodeEntry {
  kind: string;
  id: string;
  partNumber: string;
  name: string;
}

const text = (value: unknown) => (typeof value === "string" ? value : "");

function entryOf(row: unknown, narrow: boolean): CodeEntry | null {
  if (!isRecord(row) || typeof row.entry_id !== "string") return null;
  const data = narrow ? row : isRecord(row.data) ? row.data : {};
  const partNumber = text(narrow ? row.part_number : data.partNumber).trim();
  if (partNumber === "") return null;
  return { kind: text(row.entry_kind), id: row.entry_id, partNumber, name: text(narrow ? row.name : data.name) };
}

/** Every entry with a part number, at most 50 pages of 1,000. */
export async function readOrganizationCodes(readPage: ReadCodePage): Promise<CodeEntry[]> {
  let narrow = true;
  const entries: CodeEntry[] = [];
  for (let index = 0; ; index += 1) {
    const from = index * CODE_PAGE;
    let page = await readPage(narrow, from, from + CODE_PAGE - 1);
    if (page.error && narrow && index === 0) {
      narrow = false;
      page = await readPage(narrow, from, from + CODE_PAGE - 1);
    }
    if (page.error) throw toCloudError(page.error);
    const rows = page.data ?? [];
    if (index === MAX_CODE_PAGES) {
      if (rows.length === 0) break;
      throw new CloudError(
        translate("Catalogo dell'organizzazione troppo grande per essere letto (oltre {0} voci).", [formatNumber(MAX_CODE_PAGES * CODE_PAGE)]),
        "too_large",
      );
    }
    for (const row of rows) {
      const entry = entryOf(row, narrow);
      if (entry) entries.push(entry);
    }
    if (rows.length < CODE_PAGE) break;
  }
  return entries;
}

/** Lower-cased part number → type; an override wins over a custom device with the same code. */
export function buildCodeIndex(entries: readonly CodeEntry[]): CodeIndex {
  const index = new Map<string, { typeId: string; name: string; override: boolean }>();
  for (const entry of entries) {
    const key = entry.partNumber.toLowerCase();
    const override = entry.kind === "device_type_override";
    const was = index.get(key);
    if (!was || (override && !was.override)) index.set(key, { typeId: entry.id, name: entry.name, override });
  }
  return new Map([...index].map(([key, { typeId, name }]) => [key, { typeId, name }]));
}

/** The organisation library's code index, read from the backend. */
export async function loadOrganizationCodeIndex(organizationId: string): Promise<CodeIndex> {
  const scope = `org:${organizationId}`;
  const readPage: ReadCodePage = (narrow, from, to) =>
    backendClient()
      .from("device_library_entries")
      .select(narrow ? "entry_kind, entry_id, part_number:data->>partNumber, name:data->>name" : "entry_kind, entry_id, data")
      .eq("scope_key", scope)
      .in("entry_kind", [...KINDS])
      .order("entry_kind")
      .order("entry_id")
      .range(from, to);
  return buildCodeIndex(await readOrganizationCodes(readPage));
}
