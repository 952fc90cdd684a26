// The device types agents may list and propose with (the built-in library, kits left out), and the
// type data a proposal captures: the same capture at proposal, preview and approval tells whether
// the library changed in between.
import type { BatchCatalogue, CapturedType } from "../agentBatch/apply";
import type { ValidatedBatch } from "../agentBatch/schema";
import { ownValue } from "../agentBatch/values";
import { agentLimits, type AgentLimits } from "./limits";
import { createTypeCapture, type TypeRecord } from "./snapshot";

export interface CatalogueEntry {
  id: string;
  name: string | null;
  manufacturer: string | null;
  model: string | null;
  ru: number | null;
  portCount: number;
}

export interface CatalogueDetails extends CatalogueEntry {
  partNumber: string | null;
  description: string | null;
  ports: { id: string; label: string | null; signalType: string | null; side: string | null }[];
  portsTruncated: boolean;
}

export interface ProposalCatalogue {
  list(request: { query: string; offset: number; limit: number }): { total: number; items: CatalogueEntry[] };
  get(id: string): CatalogueDetails | null;
  captureTypes(ids: readonly string[]): Record<string, CapturedType>;
  compatiblePairs(): [string, string][];
}

export interface ProposalCatalogueOptions {
  listIds: () => readonly unknown[];
  lookup: (typeId: string) => unknown;
  portTypeIds: () => readonly unknown[];
  arePortsCompatible: (a: string, b: string) => boolean;
  limits?: Partial<AgentLimits>;
}

const RU_RANGE = 1_000_000_000;

function ownRu(type: unknown): number | null {
  const ru = ownValue(type, "ru");
  return typeof ru === "number" && Number.isFinite(ru) && Math.abs(ru) <= RU_RANGE ? ru : null;
}

function isComposite(type: unknown): boolean {
  const components = ownValue(type, "compositeComponents");
  return Array.isArray(components) && components.length > 0;
}

export function createProposalCatalogue(options: ProposalCatalogueOptions): ProposalCatalogue {
  const limits = agentLimits(options.limits);
  let library: { ids: string[]; set: ReadonlySet<string> } | null = null;
  // Taken once, on first use.
  function libraryOf() {
    if (library === null) {
      const ids = options.listIds().filter((id): id is string => typeof id === "string");
      library = { ids, set: new Set(ids) };
    }
    return library;
  }
  const libraryIds = () => libraryOf().ids;

  interface Resolved {
    id: string;
    raw: unknown;
    record: TypeRecord;
  }

  /** The type as a fresh capture sees it, or null when it is not in the library or cannot be read. */
  function resolveWith(capture: ReturnType<typeof createTypeCapture>, id: string): Resolved | null {
    if (!libraryOf().set.has(id)) return null;
    let raw: unknown;
    try {
      raw = options.lookup(id);
    } catch {
      return null;
    }
    const record = capture.resolve(id);
    return record === null ? null : { id, raw, record };
  }

  const freshCapture = () => createTypeCapture({ liveLookup: options.lookup, fallbacks: null, limits });

  function entry({ id, raw, record }: Resolved): CatalogueEntry {
    return { id, name: record.name, manufacturer: record.manufacturer, model: record.model, ru: ownRu(raw), portCount: record.ports.items.length };
  }

  return {
    list({ query, offset, limit }) {
      const words = query
        .toLowerCase()
        .split(/\s+/)
        .filter((word) => word !== "")
        .slice(0, 8);
      const capture = freshCapture();
      const matches: CatalogueEntry[] = [];
      for (const id of libraryIds()) {
        const resolved = resolveWith(capture, id);
        if (resolved === null || isComposite(resolved.raw)) continue;
        const { record } = resolved;
        const text = [id, record.name, record.manufacturer, record.model, record.partNumber]
          .filter((part): part is string => typeof part === "string")
          .join("\n")
          .toLowerCase();
        if (words.every((word) => text.includes(word))) matches.push(entry(resolved));
      }
      return { total: matches.length, items: matches.slice(offset, offset + limit) };
    },

    get(id) {
      const resolved = resolveWith(freshCapture(), id);
      if (resolved === null || isComposite(resolved.raw)) return null;
      const { record } = resolved;
      return {
        ...entry(resolved),
        partNumber: record.partNumber,
        description: record.description,
        ports: record.ports.items.map((port) => ({ id: port.id, label: port.label, signalType: port.signalType, side: port.side })),
        portsTruncated: record.ports.truncated,
      };
    },

    captureTypes(ids) {
      const capture = freshCapture();
      const types: Record<string, CapturedType> = {};
      for (const id of new Set(ids)) {
        const resolved = resolveWith(capture, id);
        if (resolved === null) continue;
        types[id] = {
          name: resolved.record.name,
          ru: ownRu(resolved.raw),
          composite: isComposite(resolved.raw),
          ports: resolved.record.ports.items.map((port) => ({ id: port.id, type: port.signalType })),
        };
      }
      return types;
    },

    compatiblePairs() {
      const types = options.portTypeIds().filter((id): id is string => typeof id === "string" && id !== "any");
      const pairs: [string, string][] = [];
      for (let i = 0; i < types.length; i += 1) {
        for (let j = i + 1; j < types.length; j += 1) {
          const a = types[i] as string;
          const b = types[j] as string;
          if (options.arePortsCompatible(a, b)) pairs.push([a, b]);
        }
      }
      return pairs;
    },
  };
}

/** The catalogue a batch is checked and applied with: its types, the port pairs, no project lists. */
export function captureBatchCatalogue(catalogue: ProposalCatalogue, batch: ValidatedBatch, extraIds: readonly string[] = []): BatchCatalogue & {
  types: Record<string, CapturedType>;
  compatiblePairs: [string, string][];
} {
  const ids: string[] = [];
  for (const op of batch.ops) if (op.op === "addDevice") ids.push(op.typeId);
  return {
    zones: [],
    floors: [],
    racks: [],
    types: catalogue.captureTypes([...ids, ...extraIds]),
    compatiblePairs: catalogue.compatiblePairs(),
    cableTypes: [],
  };
}

/** The text the catalogue hash is taken of: the captured types and the pairs, in that order. */
export function catalogueText(captured: { types: unknown; compatiblePairs: unknown }): string {
  return JSON.stringify({ types: captured.types, pairs: captured.compatiblePairs });
}
