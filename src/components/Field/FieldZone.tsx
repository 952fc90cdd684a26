// A zone row on site: its floor, the working-zone toggle, its work, issues and photos, racks,
// devices and the cables touching them.
import { useMemo, useState } from "react";
import { translate, translatePlural } from "../../i18n";
import { getPortTypes } from "../../library/signalTypes";
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import { isRecord, storedText } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { useRacks, useZones } from "../../stores/hooks";
import { nextWork } from "../../utils/commissioning/overview";
import { cableEnds, cableRouteText, commissioningScope, sortCablesByCode } from "../../utils/commissioning/progress";
import { cableName } from "../../utils/commissioning/state";
import { NO_ZONE_KEY } from "../../utils/zones";
import { AttachmentStrip } from "../Commissioning/Attachments/AttachmentStrip";
import { ObjectIssues } from "../Commissioning/Issues/ObjectIssues";
import { useWorkspaceNavigation } from "../GoTo/navigationContext";
import { DeviceRow, WorkRow } from "./FieldRows";
import { FieldRow, Section } from "./FieldParts";
import type { FieldData } from "./useFieldData";

const DEVICE_LIMIT = 150;
const CABLE_LIMIT = 40;
const WORK_LIMIT = 10;

export function ZoneScreen({ zoneKey, data }: { zoneKey: string; data: FieldData }) {
  const project = useProject();
  const navigation = useWorkspaceNavigation();
  const zones = useZones();
  const racks = useRacks();
  const [allWork, setAllWork] = useState(false);
  const [allCables, setAllCables] = useState(false);
  const row = data.zoneRows.find((entry) => entry.key === zoneKey)!;
  const scope = useMemo(() => commissioningScope(zoneKey, { devices: project.devices, connections: project.connections, racks, zones }), [zoneKey, project.devices, project.connections, racks, zones]);
  const work = useMemo(() => nextWork(data.overview, { devices: scope.devices, connections: scope.connections }, Number.MAX_SAFE_INTEGER), [data.overview, scope]);
  const cables = useMemo(() => sortCablesByCode(scope.connections), [scope.connections]);
  const working = navigation.fieldZone === zoneKey;
  const realZone = zoneKey !== NO_ZONE_KEY;
  const signals = getPortTypes();
  const shownCables = allCables ? cables : cables.slice(0, CABLE_LIMIT);

  return (
    <div data-role="field-zone">
      <p className="field-object-title">
        <strong>{row.label}</strong>
      </p>
      {row.floor && <p className="muted">{translate("Piano: {0}", [row.floor])}</p>}
      <button type="button" className={working ? "touch primary" : "touch"} aria-pressed={working} data-role="use-working-zone" onClick={() => navigation.setFieldZone(working ? null : zoneKey)}>
        {working ? translate("✓ Zona di lavoro attiva") : translate("Usa come zona di lavoro")}
      </button>

      <Section title={translate("Da fare")}>
        {work.items.length === 0 ? (
          <p className="muted">{scope.devices.length === 0 ? translate("Nessun lavoro in questa zona.") : translate("Tutto completo in questa zona.")}</p>
        ) : (
          <ul className="rows">
            {(allWork ? work.items : work.items.slice(0, WORK_LIMIT)).map((item) => (
              <WorkRow key={`${item.type}:${item.id}`} item={item} />
            ))}
          </ul>
        )}
        {!allWork && work.items.length > WORK_LIMIT && (
          <button type="button" className="touch more" onClick={() => setAllWork(true)}>
            {translate("Mostra tutti ({0})", [String(work.items.length)])}
          </button>
        )}
      </Section>

      {realZone && (
        <>
          <ObjectIssues object={{ type: "zone", id: zoneKey }} onOpen={(id) => navigation.navigate("push", { screen: "issue", id })} />
          <Section title={translate("Foto e allegati della zona")}>
            <AttachmentStrip parent={{ type: "zone", id: zoneKey }} compact />
          </Section>
        </>
      )}

      {scope.racks.length > 0 && (
        <Section title={translate("Rack")}>
          <ul className="rows">
            {scope.racks.map((rack) => (
              <FieldRow key={rack.id} route={{ screen: "rack", id: rack.id }} role="rack-row" title={rack.name} subtitle={`${rack.totalU}U`} />
            ))}
          </ul>
        </Section>
      )}

      <Section title={translate("Dispositivi")}>
        {scope.devices.length === 0 ? (
          <p className="muted">{translate("Nessun dispositivo in questa zona.")}</p>
        ) : (
          <ul className="rows">
            {scope.devices.slice(0, DEVICE_LIMIT).map((device) => {
              const type = getEffectiveDeviceTypeCached(device);
              return <DeviceRow key={device.id} device={device} typeName={type.unresolved ? "" : storedText(type.name)} data={data} zones={zones} racks={racks} accessories={project.rackAccessories} />;
            })}
          </ul>
        )}
      </Section>

      <Section title={translate("Cavi")}>
        {cables.length === 0 ? (
          <p className="muted">{translate("Nessun cavo collegato a questa zona.")}</p>
        ) : (
          <ul className="rows">
            {shownCables.map((connection) => {
              const branches = Array.isArray(connection.toEndpoints) ? connection.toEndpoints.filter(isRecord).length : 0;
              const detail = branches > 0 ? translatePlural(branches, "{n} diramazione", "{n} diramazioni") : signals.get(storedText(connection.type)).label;
              return (
                <FieldRow
                  key={connection.id}
                  route={{ screen: "connection", id: connection.id }}
                  role="cable-row"
                  title={<span className="mono">{cableName(connection)}</span>}
                  subtitle={`${cableRouteText(cableEnds(connection, data.devicesById))} · ${detail}`}
                />
              );
            })}
          </ul>
        )}
        {!allCables && cables.length > CABLE_LIMIT && (
          <button type="button" className="touch more" onClick={() => setAllCables(true)}>
            {translatePlural(cables.length, "Mostra {n} cavo", "Mostra tutti i {n} cavi")}
          </button>
        )}
      </Section>
    </div>
  );
}
