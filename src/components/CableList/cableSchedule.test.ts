import { describe, expect, it } from "vitest";
import { connection, device, deviceType, port, typeLookup } from "../../exports/dxf/dxf.fixture";
import { getPortTypes } from "../../library/signalTypes";
import type { Connection } from "../../model/records";
import { buildCableRows, CABLE_COLUMNS, matchingRule, orderedRows, type CableRow } from "./cableColumns";
import {
  BUILTIN_VIEWS,
  EMPTY_CELL,
  filterValues,
  freePorts,
  newRule,
  pickablePorts,
  readRules,
  readViews,
  RULES_KEY,
  searchRows,
  slackDeltaPatches,
  spareQuantity,
  typedMetres,
  visibleRows,
  VIEWS_KEY,
  withColumnFilter,
  withRuleField,
  withView,
  writeList,
  type StoredRowRule,
} from "./cableSchedule";

const types = [deviceType("sw", { ports: ["1", "2", "3", "4", "5"].map((id) => port(id, "bottom", 0.5)) })];
const devices = [device("a", "sw", { label: "Switch A", zone: "Sala" }), device("b", "sw", { label: "Switch B", zone: "Regia" })];

function rowsOf(connections: Connection[]): CableRow[] {
  return buildCableRows({ devices, connections, signalTypes: getPortTypes(), racks: [], zones: [], floors: [], physicalCableTypes: [], typeOf: typeLookup(types) });
}

const column = (key: string) => CABLE_COLUMNS.find((entry) => entry.key === key)!;

const BRANCHED = connection("c1", "a.1", "b.1", {
  code: "AV-01",
  slackMeters: 1.5,
  toEndpoints: [
    { id: "b1", deviceId: "b", portId: "2" },
    { id: "b2", deviceId: "b", portId: "3" },
  ],
});
const PLAIN = connection("c2", "a.4", "b.4", { code: "AV-02", notes: "Controsoffitto" });

/** A Storage that holds what it is given, or refuses every call. */
function storage(initial: Record<string, string> = {}, refuses = false): Storage {
  const map = new Map(Object.entries(initial));
  const fail = () => {
    throw new Error("denied");
  };
  return {
    getItem: (key: string) => (refuses ? fail() : (map.get(key) ?? null)),
    setItem: (key: string, value: string) => (refuses ? fail() : void map.set(key, value)),
    removeItem: (key: string) => void map.delete(key),
    clear: () => map.clear(),
    key: () => null,
    get length() {
      return map.size;
    },
  };
}

describe("search and column filters", () => {
  const rows = rowsOf([BRANCHED, PLAIN]);

  it("searches codes, devices, zones and notes, lower-cased", () => {
    expect(searchRows(rows, "controsOFF").map((row) => row.id)).toEqual(["c2"]);
    expect(searchRows(rows, "regia")).toHaveLength(4);
    expect(searchRows(rows, "  ")).toHaveLength(4);
  });

  it("lists empty cells as —; Nessuno empties the table; ticking every value drops the filter", () => {
    const notes = column("notes");
    const values = filterValues(rows, notes);
    expect(values).toEqual([EMPTY_CELL, "Controsoffitto"]);
    const none = withColumnFilter({}, "notes", new Set(), values);
    expect(visibleRows(rows, "", none)).toEqual([]);
    const onlyEmpty = withColumnFilter(none, "notes", new Set([EMPTY_CELL]), values);
    expect(visibleRows(rows, "", onlyEmpty).map((row) => row.connectionId)).toEqual(["c1", "c1", "c1"]);
    expect(withColumnFilter(onlyEmpty, "notes", new Set(values), values)).toEqual({});
    expect(withColumnFilter(onlyEmpty, "notes", null, values)).toEqual({});
  });

  it("sorts by # between prefixes: P1SR-01, P1SR-S-02, P2TEC-03", () => {
    const sorted = orderedRows(
      rowsOf([connection("x", "a.1", "b.1", { code: "P2TEC-03" }), connection("y", "a.2", "b.2", { code: "P1SR-S-02" }), connection("z", "a.3", "b.3", { code: "P1SR-01" })]),
      "none",
      "codeNumber",
    );
    expect(sorted.map((entry) => (entry.kind === "row" ? entry.row.code : ""))).toEqual(["P1SR-01", "P1SR-S-02", "P2TEC-03"]);
  });
});

describe("bulk slack", () => {
  it("adds the amount once per cable, even with its branch rows selected; empty slack counts as 0", () => {
    const rows = rowsOf([BRANCHED, PLAIN]);
    expect(rows).toHaveLength(4);
    expect(slackDeltaPatches(rows, 2)).toEqual([
      { id: "c1", slackMeters: 3.5 },
      { id: "c2", slackMeters: 2 },
    ]);
  });

  it.each([0, Number.NaN])("does nothing for %s", (delta) => expect(slackDeltaPatches(rowsOf([PLAIN]), delta)).toEqual([]));
});

describe("typed numbers and spare quantities", () => {
  it.each([
    ["12,5", 12.5],
    ["12.5", 12.5],
    ["0", 0],
    ["", null],
    ["  ", null],
    ["-1", undefined],
    ["abc", undefined],
    ["1.234,5", undefined],
  ])("reads metres %j as %j", (text, value) => expect(typedMetres(text)).toBe(value));

  it.each([
    ["1", true],
    ["100", true],
    ["0", false],
    ["101", false],
    ["2.5", false],
    ["", false],
  ])("takes spare quantity %j: %s", (text, ok) => {
    const answer = spareQuantity(text);
    expect(answer.ok).toBe(ok);
    if (!answer.ok) expect(answer.message).toBe("La quantità deve essere un numero da 1 a 100.");
  });
});

describe("colour rules", () => {
  const rule = (id: string, fields: Partial<StoredRowRule>): StoredRowRule => ({ ...newRule(0), id, ...fields });

  it("the upper enabled matching rule wins; disabled, the next one applies", () => {
    const [row] = rowsOf([PLAIN]);
    const rules = [rule("r1", { field: "notes", operator: "contains", value: "CONTRO", effect: "fill" }), rule("r2", { field: "code", operator: "equals", value: "av-02", effect: "text" })];
    expect(matchingRule(row!, rules)?.id).toBe("r1");
    expect(matchingRule(row!, [{ ...rules[0]!, enabled: false }, rules[1]!])?.id).toBe("r2");
  });

  it("a new rule: first field, red underline, enabled; a select field compares for equality and a new field clears the value", () => {
    const made = newRule(42);
    expect(made).toMatchObject({ id: "rule-42", field: "distanceType", operator: "equals", value: "", color: "#ef4444", effect: "underline", enabled: true });
    const text = withRuleField({ ...made, value: "x" }, "notes");
    expect(text).toMatchObject({ field: "notes", value: "" });
    expect(withRuleField({ ...text, operator: "contains", value: "y" }, "installStatus")).toMatchObject({ operator: "equals", value: "" });
  });

  it("reads stored rules leniently and an unreadable store as none", () => {
    expect(readRules(storage({ [RULES_KEY]: "{" }))).toEqual([]);
    expect(readRules(storage({ [RULES_KEY]: JSON.stringify([{ id: "r", field: "code", value: "A", effect: "bogus" }, 7]) }))).toEqual([
      { id: "r", field: "code", operator: "equals", value: "A", color: "#ef4444", effect: "underline", enabled: true },
    ]);
  });
});

describe("saved views", () => {
  it.each([
    ["nothing stored", storage()],
    ["unreadable JSON", storage({ [VIEWS_KEY]: "not json" })],
    ["not a list", storage({ [VIEWS_KEY]: "{}" })],
    ["a store that refuses", storage({}, true)],
  ])("%s counts as the five built-ins", (_, store) => {
    expect(readViews(store).map((view) => view.id)).toEqual(BUILTIN_VIEWS.map((view) => view.id));
  });

  it("adds a view, replaces one by id and keeps the list when the store refuses to write", () => {
    const store = storage();
    const added = withView(readViews(store), { id: "view-1", name: "Mia", visibleColumns: ["code"], groupBy: "zone" });
    writeList(store, VIEWS_KEY, added);
    expect(readViews(store).map((view) => view.id)).toEqual([...BUILTIN_VIEWS.map((view) => view.id), "view-1"]);
    const replaced = withView(added, { id: "view-1", name: "Mia 2", visibleColumns: ["code", "to"], groupBy: "bogus" as never });
    expect(replaced).toHaveLength(6);
    writeList(store, VIEWS_KEY, replaced);
    expect(readViews(store).at(-1)).toEqual({ id: "view-1", name: "Mia 2", visibleColumns: ["code", "to"], groupBy: "none" });
    expect(() => writeList(storage({}, true), VIEWS_KEY, replaced)).not.toThrow();
  });
});

describe("new cable ports", () => {
  const withPorts = [deviceType("av", { ports: [port("in", "left", 0.3, "audio"), port("net", "left", 0.6, "lan")] })];
  const all = [...types, ...withPorts];
  const lookup = typeLookup(all);
  const mixer = device("m", "av", { label: "Mixer" });

  it("lists free ports only; a destination is another device's compatible port", () => {
    const free = freePorts([...devices, mixer], [PLAIN], (entry) => lookup(entry).ports ?? []);
    expect(free.filter((entry) => entry.deviceId === "a").map((entry) => entry.portId)).toEqual(["1", "2", "3", "5"]);
    const source = free.find((entry) => entry.deviceId === "a" && entry.portId === "1")!;
    expect(pickablePorts(free, "", source).map((entry) => `${entry.deviceId}.${entry.portId}`)).toEqual(["b.1", "b.2", "b.3", "b.5", "m.net"]);
    expect(pickablePorts(free, "mix", null).map((entry) => entry.portId)).toEqual(["in", "net"]);
  });
});
