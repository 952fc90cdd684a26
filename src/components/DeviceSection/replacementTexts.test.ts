import { beforeEach, describe, expect, it } from "vitest";
import { saveCustomDeviceType } from "../../library/deviceLibrary";
import { createMemoryLibraryStore, installLibraryStore } from "../../library/libraryStore";
import type { Device, DeviceType, Port } from "../../model/records";
import { cable } from "../../project/project.fixture";
import { planReplacement, replacementRefusalOf, type ReplacementRequest, type ReplacementState, type ReplacementSummary } from "../../utils/typeReplacement";
import { blockerMessage, canReplace, choicesForPicked, refusalMessage, requestOf, rowConfirmText, rowTitle, rowUses, summaryText, withDestination } from "./replacementTexts";

const port = (id: string, type = "lan", fields: Partial<Port> = {}): Port => ({ id, label: id.toUpperCase(), type, side: "top", offset: 0.5, ...fields });
const product = (id: string, fields: Partial<DeviceType> = {}): DeviceType => ({ id, name: id, ru: 0, isSwitch: true, ports: [port("p1"), port("p2")], ...fields });
const device = (id: string, typeId: string, fields: Partial<Device> = {}): Device => ({ id, typeId, label: id, x: 0, y: 0, ...fields });

beforeEach(() => {
  installLibraryStore(createMemoryLibraryStore());
  saveCustomDeviceType(product("old"));
  saveCustomDeviceType(product("new", { ports: [port("p1"), port("x1", "lan", { poeClass: "PoE+" }), port("x2")] }));
  saveCustomDeviceType(product("cam", { isSwitch: false, ports: [port("lan")] }));
});

const state = (): ReplacementState => ({
  devices: [device("s", "old"), device("c1", "cam"), device("c2", "cam")],
  connections: [cable("k1", ["s", "p1"], ["c1", "lan"]), cable("k2", ["s", "p2"], ["c2", "lan"])],
  networkInterfaces: [],
  switchPorts: [],
  detachedCables: [],
});
const planner = (request: ReplacementRequest) => planReplacement(state(), request);

describe("replace-product choices", () => {
  it("pre-maps the same-id rows on picking, and a new destination clears its confirmation", () => {
    const picked = choicesForPicked("new", planner, "s", "old");
    expect(picked.portMap).toEqual({ p1: "p1" });
    const first = planner(requestOf("s", "old", picked)!);
    expect(first.ok).toBe(false);
    expect(first.blockers.map((blocker) => blockerMessage(blocker, first.rows))).toEqual(["La porta P2 è in uso: scegli dove spostarla."]);
    const mapped = withDestination(picked, "p2", "x1");
    const asking = planner(requestOf("s", "old", mapped)!);
    const row = asking.rows.find((entry) => entry.oldPortId === "p2")!;
    expect(rowConfirmText(row)).toBe("Confermo lo spostamento (classe PoE diversa)");
    const confirmed = { ...mapped, confirmedPorts: ["p2"] };
    expect(canReplace(planner(requestOf("s", "old", confirmed)!), true)).toBe(true);
    expect(canReplace(planner(requestOf("s", "old", confirmed)!), false)).toBe(false);
    const moved = withDestination(confirmed, "p2", "x2");
    expect(moved.confirmedPorts).toEqual([]);
    expect(canReplace(asking, true)).toBe(false);
  });

  it("writes the rows' titles and uses", () => {
    const plan = planner({ deviceId: "s", fromTypeId: "old", newTypeId: "new" });
    expect(plan.rows.map((row) => [rowTitle(row), rowUses(row)])).toEqual([
      ["P1 (p1)", "cavi: 1"],
      ["P2 (p2)", "cavi: 1"],
    ]);
    expect(rowTitle({ ...plan.rows[0]!, oldLabel: "p1", oldMissing: true })).toBe("p1 (porta mancante)");
  });

  it("refuses a device with its own ports, with the reason", () => {
    const refusal = replacementRefusalOf(device("s", "old", { customPorts: [port("p1")] }));
    expect(refusal).toBe("custom_ports");
    expect(refusalMessage(refusal!)).toBe("Il dispositivo ha porte personalizzate: la sostituzione non è supportata.");
  });
});

describe("replace-product texts", () => {
  it.each([
    ["device_missing", "Il dispositivo non esiste più."],
    ["same_type", "Il dispositivo usa già questo prodotto."],
    ["new_type_unresolved", "Il nuovo prodotto non è più disponibile."],
    ["old_type_unresolved", "Il prodotto attuale non è disponibile nella libreria."],
    ["kit_member", "Il dispositivo fa parte di un kit: la sostituzione non è supportata."],
    ["contained", "Il dispositivo è contenuto in un altro: la sostituzione non è supportata."],
    ["custom_drawing_ports", "Il disegno personalizzato del dispositivo contiene porte: la sostituzione non è supportata."],
    ["composite_type", "I prodotti compositi (kit) non sono supportati."],
    ["type_changed", "Il prodotto del dispositivo è cambiato: riapri la finestra."],
    ["definition_changed", "La definizione di un prodotto è cambiata: riapri la finestra per ricontrollare l'anteprima."],
    ["not_editable", "Non hai i permessi per modificare questo progetto."],
    ["not_applied", "La sostituzione non è stata applicata: riprova."],
    ["anything", "La sostituzione non è stata applicata: riprova."],
  ])("refusal %s", (code, text) => {
    expect(refusalMessage(code)).toBe(text);
  });

  const rows = [{ oldPortId: "p9", oldLabel: "Uplink", oldMissing: false, uses: { cable: 1, interface: 0, switchPort: false }, networkOnly: false, target: null, warnings: [], confirmed: false, sameId: false }];
  it.each<[{ code: string; portId?: string; group?: string }, string]>([
    [{ code: "port_unmapped", portId: "p9" }, "La porta Uplink è in uso: scegli dove spostarla."],
    [{ code: "target_missing", portId: "p9" }, "La destinazione scelta per la porta Uplink non esiste."],
    [{ code: "target_duplicate", portId: "p9" }, "La porta Uplink e un'altra porta puntano alla stessa destinazione."],
    [{ code: "target_not_network", portId: "p9" }, "La destinazione scelta per la porta Uplink non è una porta di rete."],
    [{ code: "row_unconfirmed", portId: "p9" }, "Conferma la differenza per la porta Uplink."],
    [{ code: "switch_config_blocked" }, "Il nuovo prodotto non è uno switch: la configurazione delle porte (VLAN) andrebbe persa."],
    [{ code: "override_choice", group: "identity" }, "Scegli se mantenere o ripristinare: Marca, modello, codice e descrizione."],
    [{ code: "override_choice", group: "power" }, "Scegli se mantenere o ripristinare: Potenza e PoE."],
    [{ code: "override_choice", group: "physical" }, "Scegli se mantenere o ripristinare: Misure fisiche."],
    [{ code: "override_choice", group: "rack" }, "Scegli se mantenere o ripristinare: Unità rack (RU)."],
    [{ code: "override_choice", group: "schema" }, "Scegli se mantenere o ripristinare: Dimensioni e disegno nello schema."],
    [{ code: "rack_not_mountable" }, "Il dispositivo è in un rack ma il nuovo prodotto non ha unità rack (RU)."],
    [{ code: "rack_conflict" }, "Il nuovo prodotto non entra nella posizione attuale del rack."],
    [{ code: "branch_identity_collision" }, "Due diramazioni dello stesso cavo finirebbero sulla stessa porta."],
    [{ code: "something_new" }, "something_new"],
  ])("blocker %o", (blocker, text) => {
    expect(blockerMessage(blocker, rows)).toBe(text);
  });

  const summary = (fields: Partial<ReplacementSummary> = {}): ReplacementSummary => ({
    fromTypeId: "old",
    toTypeId: "new",
    cablesRemapped: 2,
    endpointsRemapped: 2,
    branchIdsAssigned: 0,
    interfacesRemapped: 1,
    interfacesDetached: 0,
    switchPortsRemapped: 3,
    switchPortsDropped: 0,
    overridesReset: [],
    measuresRealigned: [],
    dinWidthKept: false,
    poe: [],
    ...fields,
  });
  it("writes the summary with and without its optional parts and PoE lines", () => {
    expect(summaryText(summary())).toEqual({ line: "Cavi aggiornati: 2 · interfacce spostate: 1 · scollegate: 0 · porte switch spostate: 3", poe: [] });
    const full = summaryText(
      summary({
        switchPortsDropped: 2,
        measuresRealigned: ["layoutWidthMm"],
        dinWidthKept: true,
        poe: [
          { sourceId: "s", label: "SW", budgetBefore: 60, allocatedBefore: 20, budgetAfter: 30, allocatedAfter: 40, overAfter: true },
          { sourceId: "t", label: "SW2", budgetBefore: 60, allocatedBefore: 20, budgetAfter: 60, allocatedAfter: 25.5, overAfter: false },
        ],
      }),
    );
    expect(full.line).toBe(
      "Cavi aggiornati: 2 · interfacce spostate: 1 · scollegate: 0 · porte switch spostate: 3 · configurazioni switch vuote rimosse: 2 · misure riallineate al nuovo prodotto: 1 · larghezza DIN mantenuta: il dispositivo è montato su un pannello DIN",
    );
    expect(full.poe).toEqual([
      { text: "Budget PoE di SW: 20 W su 60 W → 40 W su 30 W (oltre il budget)", over: true },
      { text: "Budget PoE di SW2: 20 W su 60 W → 25.5 W su 60 W", over: false },
    ]);
  });
});
