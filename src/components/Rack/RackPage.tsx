// The rack layout view: racks made and equipped by dragging or tapping devices and accessories onto
// rack rows, each rack shown as a schematic elevation and in real proportions with its figures.
// The rules (columns, placing, rows, drawer arrangement) live in src/utils/rackLayout.ts.
import { useCallback, useMemo, useRef, useState, type DragEvent } from "react";
import { translate, translatePlural } from "../../i18n";
import { getRackAccessoryTypes, rackAccessoryPalette, type RackAccessoryPaletteEntry } from "../../library/accessoryTypes";
import type { Rack } from "../../model/catalogRecords";
import type { Device } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { useFloors, useRacks, useZones } from "../../stores/hooks";
import { addRack, removeRack } from "../../stores/rackStore";
import { alignShifts, distributeShifts, type AlignMode, type DistributeAxis } from "../../utils/alignDistribute";
import { arrangeInContainers, clampedFractions, containedPlacements, containerBox, planPlacement, RACK_DRAG_TYPES, readRackPayload, type RackPayload } from "../../utils/rackLayout";
import { deviceRackUnits } from "../../utils/racks";
import { groupRowsByFloor, zoneRows } from "../../utils/zones";
import { useConfirm, useNotice } from "../ConfirmProvider";
import { useRevealIntent } from "../GoTo/useRevealIntent";
import { ArmedNotice, PlacementLayout } from "../SidePanel/PlacementLayout";
import { useLibraryVersion } from "../useLibrary";
import { ViewTextSettings } from "../ViewTextSettings/ViewTextSettings";
import { RackCard } from "./RackCard";
import { RackDetails } from "./RackDetails";
import { rackLists, splitByZone, type ArmedItem, type LocalSelection } from "./rackModel";
import "./rack.css";

export interface RackPageProps {
  /** Look and tap only (the field's rack screen): no store or project change from here. */
  readOnly?: boolean;
}

/** Answers the drop's payload and whether the drag carries one of the rack view's kinds. */
export function rackDragAccepts(event: DragEvent): boolean {
  const types = Array.from(event.dataTransfer.types);
  return Object.values(RACK_DRAG_TYPES).some((type) => types.includes(type));
}

export function RackPage({ readOnly = false }: RackPageProps) {
  const project = useProject();
  const racks = useRacks();
  const zones = useZones();
  const floors = useFloors();
  useLibraryVersion();
  const confirm = useConfirm();
  const notice = useNotice();
  const canEdit = project.canEdit && !readOnly;
  const proposeOnly = !project.canEdit && project.canPropose && !readOnly;

  const [newName, setNewName] = useState("");
  const [tab, setTab] = useState<"devices" | "accessories">("devices");
  const [selection, setSelection] = useState<LocalSelection>(null);
  const [multi, setMulti] = useState<ReadonlySet<string>>(new Set());
  const [multiSelect, setMultiSelect] = useState(false);
  const [zoneFilter, setZoneFilter] = useState("");
  const [armed, setArmed] = useState<ArmedItem | null>(null);
  const [arrangeNotice, setArrangeNotice] = useState<{ text: string; warning: string | null } | null>(null);
  const cards = useRef(new Map<string, HTMLElement>());

  const { devices, rackAccessories, connections } = project;
  const lists = useMemo(() => rackLists(devices, rackAccessories, racks), [devices, rackAccessories, racks]);
  const rows = useMemo(() => zoneRows(devices, zones), [devices, zones]);
  const zoneGroups = useMemo(() => groupRowsByFloor(rows.filter((row) => row.id !== null), floors), [rows, floors]);

  const scrollToRack = (rackId: string | null | undefined) => {
    if (rackId) cards.current.get(rackId)?.scrollIntoView({ block: "nearest", inline: "center" });
  };
  useRevealIntent("rack", (target) => {
    if (target.type === "rack") return scrollToRack(target.id);
    if (target.type !== "device") return;
    const device = devices.find((entry) => entry.id === target.id);
    if (!device) return;
    setSelection({ kind: "device", id: device.id });
    setMulti(new Set());
    scrollToRack(device.rackId);
  });

  const place = useCallback(
    (payload: RackPayload, rackId: string, unit: number) => {
      if (readOnly) return;
      const placement = planPlacement(payload, rackId, unit, { devices, accessories: rackAccessories, racks, proposeOnly }, translate("Non in rack"));
      if (!placement) return;
      switch (placement.type) {
        case "container":
          project.setDeviceContainer(placement.deviceId, placement.containerId);
          break;
        case "deviceSlot":
          project.setDeviceRackSlot(placement.deviceId, placement.rackId, placement.position, placement.column);
          break;
        case "proposal":
          // Sending proposals arrives with the proposal inbox; the device stays where it is.
          void notice(translate("Le proposte di modifica non sono ancora disponibili: la proposta \"{0}\" non è stata inviata.", [placement.proposal.summary]), translate("OK"));
          break;
        case "accessorySlot":
          project.setRackAccessorySlot(placement.id, placement.rackId, placement.position, placement.column);
          break;
        case "addAccessory":
          project.addRackAccessory(placement.typeId, placement.rackId, placement.position, placement.ru, placement.label, placement.column, placement.extra);
          break;
      }
    },
    [readOnly, devices, rackAccessories, racks, proposeOnly, project, notice],
  );

  const tapRow = useCallback(
    (rackId: string, unit: number) => {
      if (!armed) return;
      place(armed.kind === "device" ? { kind: "device", deviceId: armed.deviceId } : { kind: "accessorySpec", spec: armed.spec }, rackId, unit);
      setArmed(null);
    },
    [armed, place],
  );

  const dropOnRow = useCallback(
    (event: DragEvent, rackId: string, unit: number) => {
      event.preventDefault();
      const payload = readRackPayload((type) => event.dataTransfer.getData(type));
      if (payload) place(payload, rackId, unit);
    },
    [place],
  );

  // A device dropped on the lists leaves its rack, or its drawer.
  const dropOnList = (event: DragEvent) => {
    event.preventDefault();
    if (!canEdit) return;
    const payload = readRackPayload((type) => event.dataTransfer.getData(type));
    if (payload?.kind !== "device") return;
    const device = devices.find((entry) => entry.id === payload.deviceId);
    if (!device) return;
    if (device.containerId) project.setDeviceContainer(device.id, null);
    else if (device.rackId) project.setDeviceRackSlot(device.id, null);
  };

  const select = (next: LocalSelection, toggle = false) => {
    if (next?.kind === "device" && (toggle || multiSelect)) {
      const device = devices.find((entry) => entry.id === next.id);
      const container = device?.containerId ?? null;
      if (container) {
        setMulti((was) => {
          const same = [...was].filter((id) => devices.find((entry) => entry.id === id)?.containerId === container);
          const set = new Set(same);
          if (set.has(next.id)) set.delete(next.id);
          else set.add(next.id);
          return set;
        });
        setSelection(next);
        return;
      }
    }
    setMulti(new Set());
    setSelection(next);
  };

  const removeRackConfirmed = async (rack: Rack) => {
    if (!canEdit) return;
    const ok = await confirm(translate("Eliminare il rack \"{0}\"? I dispositivi assegnati torneranno non assegnati.", [rack.name]));
    if (!ok || !project.canEdit) return;
    project.unassignRack(rack.id);
    removeRack(rack.id);
  };

  const submitNewRack = () => {
    if (!canEdit) return;
    if (addRack(newName) !== null) setNewName("");
  };

  const arrangeAll = () => {
    if (!canEdit) return;
    const result = arrangeInContainers(racks, rackAccessories, devices);
    if (result.moves.length > 0) project.setContainerPositionsBatch(result.moves);
    const text = result.arranged > 0 ? translatePlural(result.arranged, "{n} contenitore disposto.", "{n} contenitori disposti.") : translate("Nessun contenitore da disporre.");
    const warning =
      result.skipped.length === 0
        ? null
        : translate("Non modificati, i dispositivi non entrano in una riga: {0}.", [
            result.skipped
              .map((skip) => translate("{0} — servono {1} mm su {2} mm", [`${skip.label ?? translate("contenitore")} (${skip.rackName})`, String(Math.round(skip.neededMm)), String(Math.round(skip.usableMm))]))
              .join("; "),
          ]);
    setArrangeNotice({ text, warning });
  };

  const dragDevice = (event: DragEvent, device: Device) => {
    event.dataTransfer.setData(RACK_DRAG_TYPES.device, device.id);
    event.dataTransfer.effectAllowed = "move";
  };

  const armDevice = (device: Device) =>
    setArmed((was) => (was?.kind === "device" && was.deviceId === device.id ? null : { kind: "device", deviceId: device.id, label: device.label }));

  const deviceEntry = (device: Device, badge: string) => {
    const isArmed = armed?.kind === "device" && armed.deviceId === device.id;
    return (
      <li key={device.id} className={isArmed ? "rack-entry armed" : "rack-entry"} data-role="rack-device-entry" data-device-id={device.id}>
        <span className="rack-entry-name" draggable={canEdit || proposeOnly} onDragStart={(event) => dragDevice(event, device)} onClick={() => project.select({ kind: "device", id: device.id })}>
          {device.label}
        </span>
        <span className="rack-badge">{badge}</span>
        <button
          type="button"
          data-role="arm-device"
          disabled={!canEdit && !proposeOnly}
          title={isArmed ? translate("Annulla — tocca di nuovo per disarmare") : translate("Tocca, poi tocca una posizione nel rack per posizionarlo (alternativa al trascinamento)")}
          onClick={() => armDevice(device)}
        >
          {isArmed ? "✕" : "📍"}
        </button>
      </li>
    );
  };

  const deviceList = (list: readonly Device[], badgeOf: (device: Device) => string) => {
    if (!zoneFilter) return <ul className="rack-list">{list.map((device) => deviceEntry(device, badgeOf(device)))}</ul>;
    const { inZone, others } = splitByZone(list, zoneFilter);
    return (
      <>
        {inZone.length > 0 && <h5>{translate("In zona ({0})", [String(inZone.length)])}</h5>}
        <ul className="rack-list">{inZone.map((device) => deviceEntry(device, badgeOf(device)))}</ul>
        {others.length > 0 && <h5>{translate("Altre zone ({0})", [String(others.length)])}</h5>}
        <ul className="rack-list">{others.map((device) => deviceEntry(device, badgeOf(device)))}</ul>
      </>
    );
  };

  const armedNotice = armed && <ArmedNotice className="rack-armed" role="rack-armed" text={translate("📍 {0} — tocca una posizione nel rack", [armed.label])} onCancel={() => setArmed(null)} />;

  const zoneSelect = (value: string, onChange: (value: string) => void, empty: string, label: string, useName: boolean, disabled = false) => (
    <select value={value} aria-label={label} disabled={disabled} onChange={(event) => onChange(event.target.value)}>
      <option value="">{empty}</option>
      {zoneGroups.map((group) => {
        const options = group.rows.map((row) => (
          <option key={row.key} value={useName ? row.name : row.key}>
            {row.label}
          </option>
        ));
        return group.label === null ? options : <optgroup key={group.label} label={group.label}>{options}</optgroup>;
      })}
    </select>
  );

  const palette = useMemo(() => rackAccessoryPalette(), []);
  const accessoryChip = (entry: RackAccessoryPaletteEntry) => {
    const spec = entry.outletCount !== undefined ? { typeId: entry.typeId, ru: entry.ru, outletCount: entry.outletCount } : { typeId: entry.typeId, ru: entry.ru };
    const isArmed = armed?.kind === "accessorySpec" && armed.label === entry.name;
    return (
      <button
        key={entry.name}
        type="button"
        className={isArmed ? "rack-chip armed" : "rack-chip"}
        data-role="accessory-chip"
        data-name={entry.name}
        draggable={canEdit}
        disabled={!canEdit}
        title={translate("Trascina, oppure tocca per posizionare: {0}", [entry.name])}
        onDragStart={(event) => {
          event.dataTransfer.setData(RACK_DRAG_TYPES.accessorySpec, JSON.stringify(spec));
          event.dataTransfer.effectAllowed = "copy";
        }}
        onClick={() => setArmed(isArmed ? null : { kind: "accessorySpec", spec, label: entry.name })}
      >
        {entry.outletCount !== undefined ? `${entry.outletCount}p` : `${entry.ru}U`}
      </button>
    );
  };

  // The arrange rail's target: the selected container's devices, or the chosen ones among them.
  const target = useMemo(() => {
    const accessoryId = selection?.kind === "accessory" ? selection.id : selection?.kind === "device" ? (devices.find((entry) => entry.id === selection.id)?.containerId ?? null) : null;
    const container = accessoryId ? rackAccessories.find((entry) => entry.id === accessoryId) : undefined;
    if (!container || !container.rackId) return null;
    const contents = devices.filter((device) => device.containerId === container.id);
    if (contents.length === 0) return null;
    const chosen = contents.filter((device) => multi.has(device.id));
    return { container, devices: chosen.length >= 2 ? chosen : contents, chosen: chosen.length >= 2 };
  }, [selection, devices, rackAccessories, multi]);

  const moveTargets = (shiftsOf: (boxes: { minX: number; minY: number; maxX: number; maxY: number }[]) => { dx: number; dy: number }[]) => {
    if (!target || !canEdit) return;
    const box = containerBox(target.container);
    const ids = new Set(target.devices.map((device) => device.id));
    const placements = containedPlacements(target.container, devices).filter((placement) => ids.has(placement.deviceId));
    const shifts = shiftsOf(placements.map((placement) => ({ minX: placement.xMm, minY: placement.yMm, maxX: placement.xMm + placement.widthMm, maxY: placement.yMm + placement.heightMm })));
    const moves = placements.map((placement, index) => ({
      deviceId: placement.deviceId,
      ...clampedFractions(box, { ...placement, xMm: placement.xMm + shifts[index]!.dx, yMm: placement.yMm + shifts[index]!.dy }),
    }));
    project.setContainerPositionsBatch(moves);
  };
  const align = (mode: AlignMode) => moveTargets((boxes) => alignShifts(boxes, mode));
  const distribute = (axis: DistributeAxis) => moveTargets((boxes) => distributeShifts(boxes, axis));
  const count = target?.devices.length ?? 0;
  const targetName = target ? target.container.label || target.container.typeId : "";
  const anyContained = devices.some((device) => typeof device.containerId === "string" && device.containerId !== "");

  const accessoryTypes = getRackAccessoryTypes();

  const newRackForm = (
    <>
      <label className="rack-new">
        <span>{translate("Nome nuovo rack")}</span>
        <input
          value={newName}
          placeholder={translate("Esempio: Rack A")}
          disabled={!canEdit}
          data-role="new-rack-name"
          onChange={(event) => setNewName(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") submitNewRack();
          }}
        />
      </label>
      <button type="button" data-role="add-rack" disabled={!canEdit} onClick={submitNewRack}>
        {translate("+ Aggiungi")}
      </button>
    </>
  );

  const tabBody =
    tab === "devices" ? (
      <div className="rack-tab" data-role="rack-devices-tab" onDragOver={(event) => rackDragAccepts(event) && event.preventDefault()} onDrop={dropOnList}>
        {zones.length > 0 && (
          <label className="rack-field">
            <span>{translate("Filtra per zona")}</span>
            {zoneSelect(zoneFilter, setZoneFilter, translate("Tutte le zone"), translate("Filtra per zona"), false)}
          </label>
        )}
        {armedNotice}
        <h4 data-role="unassigned-heading">{translate("Non assegnati ({0})", [String(lists.unassigned.length)])}</h4>
        {lists.unassigned.length === 0 ? (
          <p className="muted">{translate("Nessun dispositivo a rack da assegnare. Trascina un blocco di un rack qui per liberarlo.")}</p>
        ) : (
          <div data-role="unassigned-list">{deviceList(lists.unassigned, (device) => `${deviceRackUnits(device).ru}U`)}</div>
        )}
        <h4>{translate("Installazione libera ({0})", [String(lists.free.length)])}</h4>
        <p className="muted">
          {lists.free.length === 0
            ? translate("Nessun dispositivo libero da inserire. Trascina un dispositivo fuori da un cassetto/mensola qui per rimuoverlo.")
            : translate("Trascina su un cassetto/mensola per inserirlo.")}
        </p>
        <div data-role="free-list">{deviceList(lists.free, () => translate("Libero"))}</div>
        {lists.unavailable.length > 0 && (
          <>
            <h4>{translate("Assegnati — tipo non disponibile ({0})", [String(lists.unavailable.length)])}</h4>
            <ul className="rack-list" data-role="unavailable-list">
              {lists.unavailable.map((device) => (
                <li key={device.id} className="rack-entry">
                  <button type="button" className="link" onClick={() => select({ kind: "device", id: device.id })}>
                    {device.label}
                  </button>
                  {lists.conflicted.has(`device:${device.id}`) && <span className="rack-badge warning">{translate("Conflitto")}</span>}
                  <span className="muted">
                    {racks.find((rack) => rack.id === device.rackId)?.name ?? "?"} · U{String(device.rackPosition ?? "?")}
                  </span>
                  <span className="muted">{translate("Tipo non disponibile: {0}", [device.typeId])}</span>
                  {canEdit && (
                    <button type="button" onClick={() => project.setDeviceRackSlot(device.id, null)}>
                      {translate("Rimuovi dal rack")}
                    </button>
                  )}
                </li>
              ))}
            </ul>
          </>
        )}
      </div>
    ) : (
      <div className="rack-tab" data-role="rack-accessories-tab">
        <p className="muted">{translate("Trascina un accessorio nell'elevazione di un rack per aggiungerlo, oppure toccalo per armarlo e poi tocca una posizione.")}</p>
        {armedNotice}
        {accessoryTypes.map((type) => (
          <div key={type.id} className="rack-accessory-type">
            <span>{type.name}</span>
            <span className="rack-chips">{palette.filter((entry) => entry.typeId === type.id).map(accessoryChip)}</span>
          </div>
        ))}
      </div>
    );

  return (
    <PlacementLayout
      prefix="rack"
      role="rack-page"
      readOnly={readOnly}
      left={{ label: translate("Rack e dispositivi"), heading: translate("Rack Layout"), form: newRackForm, tab, onTab: setTab, body: tabBody }}
      right={{
        label: translate("Dettagli rack"),
        body: (
          <>
            <div className="rack-rail">
              <ViewTextSettings viewKey="rack" variant="rail" />
            </div>
            <RackDetails selection={selection} canEdit={canEdit} readOnly={readOnly} onSelect={select} />
          </>
        ),
      }}
    >
      {racks.length === 0 ? (
        <p className="muted rack-empty" data-role="rack-empty">
          {translate(
            "Nessun rack creato ancora. Crea un rack dalla colonna a sinistra, poi trascina qui i dispositivi con RU > 0 (switch, matrici, amplificatori...) o gli accessori (cassetti, pannelli...) per posizionarli.",
          )}
        </p>
      ) : (
        <div className="rack-cards">
          {racks.map((rack) => (
            <RackCard
              key={rack.id}
              ref={(element) => {
                if (element) cards.current.set(rack.id, element);
                else cards.current.delete(rack.id);
              }}
              rack={rack}
              canEdit={canEdit}
              readOnly={readOnly}
              armed={armed !== null}
              selection={selection}
              multi={multi}
              connections={connections}
              zoneSelect={zones.length > 0 ? zoneSelect : null}
              onFilterZone={(name) => {
                const row = rows.find((entry) => entry.name === name && entry.id !== null);
                setZoneFilter(row?.key ?? name);
                setTab("devices");
              }}
              onDropRow={dropOnRow}
              onTapRow={tapRow}
              onSelect={select}
              onRemove={() => void removeRackConfirmed(rack)}
            />
          ))}
        </div>
      )}
      {!readOnly && (
        <section className="rack-arrange" data-role="rack-arrange" aria-label={translate("Disposizione")}>
          <h4 title={translate("Disposizione dispositivi nei contenitori — allinea, distribuisci, disponi nei cassetti")}>{translate("Disposizione")}</h4>
          <p className="muted" data-role="arrange-target">
            {!target
              ? translate("Seleziona un dispositivo in un cassetto/mensola (o il contenitore) per allinearlo o distribuirlo.")
              : target.chosen
                ? translatePlural(count, "{n} dispositivo selezionato in {0}", "{n} dispositivi selezionati in {0}", [targetName])
                : translate("Tutti i dispositivi di {0} ({1})", [targetName, String(count)])}
          </p>
          <div className="rack-arrange-buttons">
            <span>{translate("Allinea")}</span>
            {(
              [
                ["left", "⇤", translate("Allinea a sinistra")],
                ["centerX", "↔", translate("Allinea al centro orizzontale")],
                ["right", "⇥", translate("Allinea a destra")],
                ["top", "⇡", translate("Allinea in alto")],
                ["centerY", "↕", translate("Allinea al centro verticale")],
                ["bottom", "⇣", translate("Allinea in basso")],
              ] as const
            ).map(([mode, icon, title]) => (
              <button key={mode} type="button" title={title} aria-label={title} disabled={!canEdit || count < 2} onClick={() => align(mode)}>
                {icon}
              </button>
            ))}
            <span>{translate("Distribuisci")}</span>
            <button type="button" title={translate("Distribuisci orizzontalmente (spazi uguali tra i dispositivi)")} disabled={!canEdit || count < 3} onClick={() => distribute("x")}>
              ↔
            </button>
            <button type="button" title={translate("Distribuisci verticalmente (spazi uguali tra i dispositivi)")} disabled={!canEdit || count < 3} onClick={() => distribute("y")}>
              ↕
            </button>
            <button
              type="button"
              aria-pressed={multiSelect}
              title={translate("Con la selezione multipla attiva, ogni tocco/clic su un dispositivo del cassetto lo aggiunge o lo toglie dalla selezione (in alternativa: Maiusc/Ctrl + clic)")}
              onClick={() => setMultiSelect((was) => !was)}
            >
              {translate("Selezione multipla")}
            </button>
          </div>
          {!canEdit ? (
            <p className="muted">{translate("Sola lettura")}</p>
          ) : count < 2 ? (
            <p className="muted">{translate("Servono almeno 2 dispositivi")}</p>
          ) : count < 3 ? (
            <p className="muted">{translate("Distribuisci: servono 3+ dispositivi")}</p>
          ) : null}
          <button
            type="button"
            data-role="arrange-drawers"
            disabled={!canEdit || !anyContained}
            title={translate("In ogni cassetto/mensola di ogni rack: dispositivi in una riga sul bordo superiore, centrati e spaziati uniformemente. Non cambia cassetto, U o dimensioni. Un solo Annulla.")}
            onClick={arrangeAll}
          >
            {translate("Disponi nei cassetti")}
          </button>
          {arrangeNotice && (
            <p data-role="arrange-notice">
              {arrangeNotice.text}
              {arrangeNotice.warning && (
                <span className="warning" role="alert">
                  {" "}
                  {arrangeNotice.warning}
                </span>
              )}
            </p>
          )}
        </section>
      )}
    </PlacementLayout>
  );
}
