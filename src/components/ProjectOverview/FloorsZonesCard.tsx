// The floor and zone catalogues: floors (renames carried to the zones that name them), zones in
// floor order with their cable prefix and start number and a live preview of the next cable code.
import { memo, useMemo, useState } from "react";
import { translate, translatePlural } from "../../i18n";
import type { Zone } from "../../model/catalogRecords";
import type { Device } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { addFloor, removeFloor, updateFloor } from "../../stores/floorStore";
import { useFloors, useZones } from "../../stores/hooks";
import { addZone, renameZonesFloor, updateZone, zoneColorOf } from "../../stores/zoneStore";
import { classicSettingsOf, nextCableCode } from "../../utils/cableCodes";
import { sortZonesByFloor } from "../../utils/zones";
import { useConfirm } from "../ConfirmProvider";
import { deleteCatalogueZone, renameCatalogueZone, zoneMembership, type ZoneActionsProject } from "../Sidebar/zoneActions";

const text = (value: unknown) => (typeof value === "string" ? value : "");

export function FloorsZonesCard() {
  const { devices, canEdit, setDevicesStyle, unpinDeviceFromZone } = useProject();
  return <FloorsZonesBody devices={devices} canEdit={canEdit} setDevicesStyle={setDevicesStyle} unpinDeviceFromZone={unpinDeviceFromZone} />;
}

interface BodyProps extends ZoneActionsProject {
  devices: readonly Device[];
  canEdit: boolean;
}

// Memoised on the device list and the rights: a title-block edit does not draw the zones again.
const FloorsZonesBody = memo(function FloorsZonesBody({ devices, canEdit, setDevicesStyle, unpinDeviceFromZone }: BodyProps) {
  const project = useMemo(() => ({ devices, setDevicesStyle, unpinDeviceFromZone }), [devices, setDevicesStyle, unpinDeviceFromZone]);
  const floors = useFloors();
  const zones = useZones();
  const confirm = useConfirm();
  const [newFloor, setNewFloor] = useState("");
  const [newZone, setNewZone] = useState("");
  const [floorEdit, setFloorEdit] = useState<{ id: string; name: string; code: string } | null>(null);
  const [zoneEdit, setZoneEdit] = useState<ZoneDraft | null>(null);
  const membersOf = useMemo(() => zoneMembership(project.devices, zones), [project.devices, zones]);
  const sortedZones = useMemo(() => sortZonesByFloor(zones, floors), [zones, floors]);

  const commitFloor = () => {
    if (!floorEdit) return;
    setFloorEdit(null);
    const floor = floors.find((entry) => entry.id === floorEdit.id);
    if (!floor) return;
    const name = floorEdit.name.trim() || floor.name;
    updateFloor(floor.id, { name, code: floorEdit.code.trim() });
    renameZonesFloor(floor.name, name);
  };
  const deleteFloor = async (id: string, name: string) => {
    if ((await confirm(translate('Eliminare il piano "{0}"? Le zone che lo usano manterranno il nome del piano come testo.', [name]))) === true) removeFloor(id);
  };
  const createFloor = () => {
    if (addFloor(newFloor) !== null) setNewFloor("");
  };
  const createZone = () => {
    if (addZone(newZone) !== null) setNewZone("");
  };

  return (
    <section className="overview-card" data-role="floors-zones">
      <h3>{translate("Piani e Zone")}</h3>
      <p className="overview-muted">{translate("I piani sono un catalogo condiviso: assegnali alle zone per un prefisso coerente nel codice cavo.")}</p>
      <fieldset className="overview-fieldset" disabled={!canEdit}>
        <h4>{translate("Piani")}</h4>
        <ul className="overview-rows" data-role="floor-list">
          {floors.map((floor) => (
            <li key={floor.id} data-floor={floor.id}>
              {floorEdit?.id === floor.id ? (
                <span
                  className="overview-inline-edit"
                  onBlur={(event) => {
                    if (!event.currentTarget.contains(event.relatedTarget)) commitFloor();
                  }}
                  onKeyDown={(event) => {
                    if (event.key === "Enter") commitFloor();
                    if (event.key === "Escape") setFloorEdit(null);
                  }}
                >
                  <input autoFocus aria-label={translate("Nome piano")} value={floorEdit.name} onChange={(event) => setFloorEdit({ ...floorEdit, name: event.target.value })} />
                  <input aria-label={translate("Codice")} placeholder={translate("Codice")} value={floorEdit.code} onChange={(event) => setFloorEdit({ ...floorEdit, code: event.target.value })} />
                </span>
              ) : (
                <button type="button" className="overview-link" onClick={() => setFloorEdit({ id: floor.id, name: floor.name, code: text(floor.code) })}>
                  {floor.name}
                  {text(floor.code) && ` · ${text(floor.code)}`}
                </button>
              )}
              <button type="button" title={translate("Elimina piano")} onClick={() => void deleteFloor(floor.id, floor.name)}>
                ×
              </button>
            </li>
          ))}
        </ul>
        <AddRow placeholder={translate("Nome nuovo piano (es. Piano Terra)")} value={newFloor} onChange={setNewFloor} onAdd={createFloor} />
        <h4>{translate("Zone")}</h4>
        <ul className="overview-rows" data-role="zone-list">
          {sortedZones.map((zone) => {
            const members = membersOf(zone.id);
            return (
              <li key={zone.id} data-zone={zone.id} style={zoneColorOf(zone.color) ? { borderLeftColor: zoneColorOf(zone.color)! } : undefined}>
                {zoneEdit?.id === zone.id ? (
                  <ZoneEditor
                    draft={zoneEdit}
                    onChange={setZoneEdit}
                    onCancel={() => setZoneEdit(null)}
                    onCommit={() => {
                      setZoneEdit(null);
                      renameCatalogueZone(project, zone, zonePatch(zone, zoneEdit), members.members.map((device) => device.id));
                    }}
                  />
                ) : (
                  <button type="button" className="overview-link" onClick={() => setZoneEdit(draftOf(zone))}>
                    {zone.name}
                    {text(zone.floor) && ` · ${text(zone.floor)}`}
                    {text(zone.code) && ` · ${text(zone.code)}`}
                  </button>
                )}
                <span className="overview-muted" data-role="zone-members">
                  {translatePlural(members.members.length, "{n} dispositivo", "{n} dispositivi")}
                </span>
                <button type="button" title={translate("Elimina zona")} onClick={() => void deleteCatalogueZone(project, zone, zone.name, members, confirm)}>
                  ×
                </button>
              </li>
            );
          })}
        </ul>
        <AddRow placeholder={translate("Nome nuova zona (es. Sala Regia)")} value={newZone} onChange={setNewZone} onAdd={createZone} />
      </fieldset>
    </section>
  );
});

function AddRow({ placeholder, value, onChange, onAdd }: { placeholder: string; value: string; onChange(value: string): void; onAdd(): void }) {
  return (
    <div className="overview-add">
      <input
        value={value}
        placeholder={placeholder}
        aria-label={placeholder}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") onAdd();
        }}
      />
      <button type="button" onClick={onAdd}>
        {translate("+ Aggiungi")}
      </button>
    </div>
  );
}

export interface ZoneDraft {
  id: string;
  name: string;
  floor: string;
  code: string;
  cablePrefix: string;
  cableStartNumber: string;
}

const draftOf = (zone: Zone): ZoneDraft => ({
  id: zone.id,
  name: zone.name,
  floor: text(zone.floor),
  code: text(zone.code),
  cablePrefix: text(zone.cablePrefix),
  cableStartNumber: typeof zone.cableStartNumber === "number" ? String(zone.cableStartNumber) : "",
});

/** What a committed edit writes: trimmed name (else the old one), the prefix and start removed when empty. */
export function zonePatch(zone: Zone, draft: ZoneDraft): Partial<Zone> & { name: string } {
  const prefix = draft.cablePrefix.trim();
  const start = draft.cableStartNumber.trim() === "" ? Number.NaN : Number(draft.cableStartNumber.replace(",", "."));
  return {
    name: draft.name.trim() || zone.name,
    floor: draft.floor,
    code: draft.code.trim(),
    cablePrefix: prefix === "" ? undefined : prefix,
    cableStartNumber: Number.isFinite(start) ? Math.max(0, Math.round(start)) : undefined,
  };
}

function ZoneEditor({ draft, onChange, onCommit, onCancel }: { draft: ZoneDraft; onChange(draft: ZoneDraft): void; onCommit(): void; onCancel(): void }) {
  const project = useProject();
  const zones = useZones();
  const floors = useFloors();
  const zone = zones.find((entry) => entry.id === draft.id);
  const preview = zone ? previewZone(zone, draft) : null;
  const next = preview
    ? nextCableCode(project.connections, { fromZone: "", toZone: preview.name, toZoneId: preview.id }, classicSettingsOf(project), { zones: zones.map((entry) => (entry.id === preview.id ? preview : entry)), floors })
    : "";
  return (
    <span
      className="overview-inline-edit"
      data-role="zone-editor"
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget)) onCommit();
      }}
      onKeyDown={(event) => {
        if (event.key === "Enter") onCommit();
        if (event.key === "Escape") onCancel();
      }}
    >
      <input autoFocus aria-label={translate("Nome zona")} value={draft.name} onChange={(event) => onChange({ ...draft, name: event.target.value })} />
      <select aria-label={translate("Piano")} value={draft.floor} onChange={(event) => onChange({ ...draft, floor: event.target.value })}>
        <option value="">{translate("— piano —")}</option>
        {floors.map((floor) => (
          <option key={floor.id} value={floor.name}>
            {floor.name}
          </option>
        ))}
        {draft.floor !== "" && !floors.some((floor) => floor.name === draft.floor) && <option value={draft.floor}>{draft.floor}</option>}
      </select>
      <input aria-label={translate("Codice")} placeholder={translate("Codice")} value={draft.code} onChange={(event) => onChange({ ...draft, code: event.target.value })} />
      <input
        data-field="cablePrefix"
        placeholder={translate("Prefisso cavi (es. VAP)")}
        title={translate("Prefisso automatico per i nuovi cavi creati in questa zona — lascia vuoto per usare il formato sigla del progetto")}
        value={draft.cablePrefix}
        onChange={(event) => onChange({ ...draft, cablePrefix: event.target.value })}
      />
      <input
        data-field="cableStartNumber"
        inputMode="numeric"
        placeholder={translate("Numero iniziale")}
        title={translate("Il primo cavo automatico di questa zona parte da qui — i cavi già esistenti non cambiano")}
        value={draft.cableStartNumber}
        onChange={(event) => onChange({ ...draft, cableStartNumber: event.target.value })}
      />
      {zone && (
        <input type="color" aria-label={translate("Colore")} value={zoneColorOf(zone.color) ?? "#38bdf8"} onChange={(event) => updateZone(zone.id, { color: event.target.value })} />
      )}
      <span className="overview-muted" data-role="next-cable">
        {translate("Prossimo cavo:")} <strong>{next}</strong>
      </span>
    </span>
  );
}

/** The zone as the edit would make it, for the preview only. */
function previewZone(zone: Zone, draft: ZoneDraft): Zone {
  const patch = zonePatch(zone, draft);
  const next: Zone = { ...zone, ...patch };
  if (patch.cablePrefix === undefined) delete next.cablePrefix;
  if (patch.cableStartNumber === undefined) delete next.cableStartNumber;
  return next;
}
