// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import type { CableSegment, Connection, Port } from "../../model/records";
import { bindEditIntents, EDIT_INTENT_EVENTS, unbindEditIntents, type IntentChannel } from "../../provider/editIntents";
import { ProjectProvider, useProject } from "../../provider/ProjectProvider";
import { CableSection } from "./CableSection";
import { branchChoices, checkSegmentDraft, percentOf, physicalTypeChoices, restoreFields } from "./cableSection";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const EXISTING: CableSegment[] = [{ id: "s1", startFraction: 0.5, endFraction: 0.8, overrides: { installStatus: "posato" } }];
const draft = (from: string, to: string) => ({ from, to, installStatus: "posato", physicalCableTypeId: "" });

describe("the segment editor's check", () => {
  it.each([
    ["30 to 20", draft("30", "20"), "Il punto iniziale deve essere precedente al punto finale."],
    ["0 to 120", draft("0", "120"), "I valori devono essere compresi tra 0% e 100%."],
    ["over another segment", draft("40", "60"), "Il tratto si sovrappone a un altro tratto."],
    ["no number", draft("dieci", "20"), "Inserisci valori percentuali validi."],
    ["an empty field", draft("", "20"), "Inserisci valori percentuali validi."],
  ])("refuses %s", (_, typed, message) => expect(checkSegmentDraft(EXISTING, typed, null)).toEqual({ ok: false, message }));

  it("accepts a comma as decimal sign and gives the new segment an id", () => {
    const check = checkSegmentDraft(EXISTING, draft("12,5", "30"), null);
    expect(check.ok).toBe(true);
    if (check.ok) expect(check.segment).toMatchObject({ id: expect.any(String), startFraction: 0.125, endFraction: 0.3, overrides: { installStatus: "posato" } });
  });

  it("moves an edited segment over its own old place and drops an override set back to inherit", () => {
    const check = checkSegmentDraft(EXISTING, { from: "55", to: "90", installStatus: "", physicalCableTypeId: "" }, "s1");
    expect(check).toEqual({ ok: true, segment: { id: "s1", startFraction: 0.55, endFraction: 0.9, overrides: {} } });
  });

  it.each([
    [0.1234, 12.3],
    [0.1235, 12.4],
    [1, 100],
    [0, 0],
  ])("shows %s as %s%%", (fraction, percent) => expect(percentOf(fraction)).toBe(percent));

  it("restores nothing without a ticked field", () => {
    expect(restoreFields(false, false)).toEqual({ ok: false, message: "Seleziona almeno un campo da ripristinare." });
    expect(restoreFields(true, true)).toEqual({ ok: true, fields: ["installStatus", "physicalCableTypeId"] });
  });

  it("keeps a physical type no longer in the list as unknown, the rest by label", () => {
    const types = [
      { id: "b", label: "Cat 7", code: "" },
      { id: "a", label: "Cat 6", code: "" },
    ];
    expect(physicalTypeChoices(types, "gone")).toEqual([
      { value: "a", label: "Cat 6" },
      { value: "b", label: "Cat 7" },
      { value: "gone", label: "Tipo cavo sconosciuto (gone)" },
    ]);
  });
});

describe("the cable section", () => {
  let root: Root | null = null;
  let host: HTMLElement | null = null;
  afterEach(() => {
    act(() => root?.unmount());
    host?.remove();
  });

  function Selected() {
    const project = useProject();
    const connection = project.connections[0];
    return connection ? <CableSection connection={connection} /> : <p>none</p>;
  }

  it("lists a branch whose device was deleted and removes it", () => {
    host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host);
    const project = {
      devices: [
        { id: "a", typeId: "switch-24p", label: "Switch A", x: 0, y: 0 },
        { id: "b", typeId: "switch-24p", label: "Switch B", x: 400, y: 0 },
      ],
      connections: [
        {
          id: "c1",
          code: "AV-01",
          type: "lan",
          fromDeviceId: "a",
          fromPortId: "lan-1",
          toDeviceId: "b",
          toPortId: "lan-1",
          toEndpoints: [{ id: "br", deviceId: "gone", portId: "lan-2" }],
        },
      ],
    };
    act(() =>
      root!.render(
        <ProjectProvider initialProject={project}>
          <Selected />
        </ProjectProvider>,
      ),
    );
    const branch = host.querySelector<HTMLElement>('[data-branch="br"]')!;
    expect(branch.textContent).toContain("(dispositivo eliminato) · [PORTA MANCANTE]");
    act(() => branch.querySelector("button")!.click());
    expect(host.querySelector('[data-role="branches"]')!.textContent).toContain("Nessuna diramazione.");
  });
});

describe("the branch picker", () => {
  const port = (id: string, type: string): Port => ({ id, label: id.toUpperCase(), type, side: "right", offset: 0 });
  const lan = (id: string) => port(id, "lan");
  const ports: Record<string, Port[]> = {
    a: [lan("lan-1"), lan("lan-2"), port("hdmi-1", "hdmi")],
    b: [lan("lan-1")],
    hidden: [lan("lan-1")],
    video: [port("hdmi-1", "hdmi")],
  };
  const devices = ["a", "b", "hidden", "video"].map((id) => ({ id, typeId: "t", label: id, x: 0, y: 0, ...(id === "hidden" ? { onSchematic: false } : {}) }));
  const cable = { id: "c1", code: "AV-01", type: "lan", fromDeviceId: "a", fromPortId: "lan-1", toDeviceId: "b", toPortId: "lan-1" } as Connection;

  it("offers free compatible ports of the devices on the schematic, never the cable's own", () => {
    expect(branchChoices(cable, devices, [cable], null, (device) => ports[device.id] ?? [])).toEqual([{ deviceId: "a", deviceLabel: "a", ports: [{ id: "lan-2", label: "LAN-2" }] }]);
    expect(branchChoices(cable, devices, [cable], [], (device) => ports[device.id] ?? [])).toEqual([]);
  });

  it("adds the picked end as a branch", () => {
    const host = document.createElement("div");
    document.body.append(host);
    const root = createRoot(host);
    function Selected() {
      const project = useProject();
      return <CableSection connection={project.connections[0]!} />;
    }
    const project = {
      devices: [
        { id: "a", typeId: "switch-24p", label: "Switch A", x: 0, y: 0 },
        { id: "b", typeId: "switch-24p", label: "Switch B", x: 400, y: 0 },
      ],
      connections: [{ id: "c1", code: "AV-01", type: "lan", fromDeviceId: "a", fromPortId: "lan-1", toDeviceId: "b", toPortId: "lan-1" }],
    };
    act(() =>
      root.render(
        <ProjectProvider initialProject={project}>
          <Selected />
        </ProjectProvider>,
      ),
    );
    act(() => host.querySelector<HTMLElement>('[data-role="add-branch"]')!.click());
    const picker = host.querySelector<HTMLElement>('[data-role="branch-picker"]')!;
    const choose = (label: string, value: string) =>
      act(() => {
        const select = picker.querySelector<HTMLSelectElement>(`select[aria-label="${label}"]`)!;
        select.value = value;
        select.dispatchEvent(new Event("change", { bubbles: true }));
      });
    choose("Seleziona dispositivo...", "b");
    const offered = [...picker.querySelectorAll<HTMLOptionElement>('select[aria-label="Seleziona porta..."] option')].map((option) => option.value);
    expect(offered).not.toContain("lan-1");
    choose("Seleziona porta...", "lan-2");
    act(() => picker.querySelector<HTMLElement>('[data-role="branch-confirm"]')!.click());
    expect(host.querySelector('[data-branch]')!.textContent).toContain("Switch B · ");
    expect(host.querySelector('[data-role="branch-picker"]')).toBeNull();
    act(() => root.unmount());
    host.remove();
  });
});

describe("the collaborator notice", () => {
  let root: Root | null = null;
  let host: HTMLElement | null = null;
  afterEach(() => {
    act(() => root?.unmount());
    host?.remove();
    unbindEditIntents();
  });

  it("disables the section while another session edits the cable, until Modifica comunque; another cable resets it and withdraws the intent", () => {
    const handlers = new Map<string, (message: never) => void>();
    const sent: string[] = [];
    const channel: IntentChannel = {
      on: (type: string, filter: { event: string }, callback: (message: never) => void) => handlers.set(`${type}:${filter.event}`, callback),
      send: ({ event, payload }) => sent.push(`${event} ${payload.entityType}:${payload.entityId}`),
    };
    bindEditIntents(channel, { userId: "u-1", clientId: "me", sessionInstanceId: "si-me", clientType: "web", canEdit: true });
    const connection = { id: "c1", code: "AV-01", type: "lan", fromDeviceId: null, fromPortId: null, toDeviceId: null, toPortId: null, spare: true };
    host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host);
    const render = (id: string) =>
      act(() =>
        root!.render(
          <ProjectProvider initialProject={{ connections: [connection, { ...connection, id: "c2" }] }}>
            <CableSection connection={{ ...connection, id }} />
          </ProjectProvider>,
        ),
      );
    render("c1");
    act(() =>
      handlers.get(`broadcast:${EDIT_INTENT_EVENTS.start}`)!({
        payload: { entityType: "connection", entityId: "c1", sessionInstanceId: "si-other", clientId: "other", clientType: "desktop", timestamp: Date.now() },
      } as never),
    );
    const codeField = () => host!.querySelector<HTMLInputElement>('[data-role="cable-section"] input')!;
    expect(host.querySelector('[data-role="collaborator-notice"]')!.textContent).toContain("Un collaboratore sta modificando questo oggetto");
    expect(codeField().disabled).toBe(true);
    act(() => host!.querySelector<HTMLButtonElement>('[data-role="edit-anyway"]')!.click());
    expect(codeField().disabled).toBe(false);
    expect(host.textContent).toContain("Modifica comunque attiva — possibile conflitto con l'altro collaboratore.");
    expect(sent).toEqual([`${EDIT_INTENT_EVENTS.start} connection:c1`]);
    render("c2");
    expect(sent).toEqual([`${EDIT_INTENT_EVENTS.start} connection:c1`, `${EDIT_INTENT_EVENTS.end} connection:c1`]);
    expect(host.querySelector('[data-role="collaborator-notice"]')).toBeNull();
  });
});

describe("the boundary change", () => {
  let root: Root | null = null;
  let host: HTMLElement | null = null;
  afterEach(() => {
    act(() => root?.unmount());
    host?.remove();
  });

  let api: ReturnType<typeof useProject> | null = null;
  function Selected() {
    const project = useProject();
    api = project;
    return <CableSection connection={project.connections[0]!} />;
  }

  it("asks for a field to restore, then applies a status from the picked point onwards and clears the point", () => {
    host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host);
    const project = {
      devices: [
        { id: "a", typeId: "switch-24p", label: "Switch A", x: 0, y: 0 },
        { id: "b", typeId: "switch-24p", label: "Switch B", x: 400, y: 0 },
      ],
      connections: [{ id: "c1", code: "AV-01", type: "lan", fromDeviceId: "a", fromPortId: "lan-1", toDeviceId: "b", toPortId: "lan-1", installStatus: "da_posare" }],
    };
    act(() =>
      root!.render(
        <ProjectProvider initialProject={project}>
          <Selected />
        </ProjectProvider>,
      ),
    );
    expect(host.querySelector('[data-role="boundary-change"]')).toBeNull();
    act(() => api!.setBoundaryDraft({ connectionId: "c1", branchId: null, fraction: 0.4 }));
    const form = () => host!.querySelector<HTMLElement>('[data-role="boundary-change"]')!;
    expect(form().querySelector("h5")!.textContent).toBe("Da qui in avanti (40%)");
    act(() => form().querySelector<HTMLButtonElement>('[data-role="boundary-restore"]')!.click());
    expect(form().querySelector('[data-role="boundary-message"]')!.textContent).toBe("Seleziona almeno un campo da ripristinare.");
    const status = form().querySelector("select")!;
    act(() => {
      status.value = "posato";
      status.dispatchEvent(new Event("change", { bubbles: true }));
    });
    act(() => form().querySelector<HTMLButtonElement>('[data-role="boundary-apply"]')!.click());
    expect(host.querySelector('[data-role="boundary-change"]')).toBeNull();
    expect(host.querySelector("[data-segment]")!.textContent).toContain("Da: 40% · A: 100%");
    expect(host.querySelector("[data-segment]")!.textContent).toContain("Stato posa: Posato");
  });
});
