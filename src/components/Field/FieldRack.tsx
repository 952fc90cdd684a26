// A rack on site: stepping to the previous and next rack of the working zone, its occupants,
// issues and photos. The elevation drawing belongs to the rack view and is not drawn here yet.
import { translate, translatePlural } from "../../i18n";
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import { storedText } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { useZones } from "../../stores/hooks";
import { rackOccupantLines, rackSteps, rackZoneKey } from "../../utils/field/racks";
import { resolveZoneKey } from "../../utils/zones";
import { AttachmentStrip } from "../Commissioning/Attachments/AttachmentStrip";
import { ObjectIssues } from "../Commissioning/Issues/ObjectIssues";
import { useWorkspaceNavigation } from "../GoTo/navigationContext";
import { FieldLink, Section } from "./FieldParts";
import type { FieldData } from "./useFieldData";

export function FieldRack({ rackId, data }: { rackId: string; data: FieldData }) {
  const project = useProject();
  const navigation = useWorkspaceNavigation();
  const zones = useZones();
  const rack = data.racksInOrder.find((entry) => entry.id === rackId);
  if (!rack) return null;
  const steps = rackSteps(rackId, data.racksInOrder, data.zone?.key ?? null, zones);
  const position = steps.findIndex((entry) => entry.id === rackId);
  const previous = position > 0 ? steps[position - 1] : undefined;
  const next = position >= 0 && position < steps.length - 1 ? steps[position + 1] : undefined;
  const zoneKey = rackZoneKey(rack, zones);
  const zoneLabel = zoneKey === null ? "" : resolveZoneKey(zoneKey, zones).label;
  const occupants = rackOccupantLines(rackId, project.devices, project.rackAccessories);
  const go = (id: string) => navigation.navigate("replace", { screen: "rack", id });
  return (
    <div data-role="field-rack" data-rack-id={rackId}>
      <div className="rack-stepper">
        <button type="button" className="touch" aria-label={translate("Rack precedente")} title={translate("Rack precedente")} disabled={!previous} data-role="rack-previous" onClick={() => previous && go(previous.id)}>
          ‹
        </button>
        <select value={rackId} aria-label={translate("Scegli rack")} data-role="rack-choice" onChange={(event) => go(event.target.value)}>
          {steps.map((entry) => {
            const key = rackZoneKey(entry, zones);
            return (
              <option key={entry.id} value={entry.id}>
                {[storedText(entry.name), key === null ? "" : resolveZoneKey(key, zones).label].filter((part) => part !== "").join(" · ")}
              </option>
            );
          })}
        </select>
        <button type="button" className="touch" aria-label={translate("Rack successivo")} title={translate("Rack successivo")} disabled={!next} data-role="rack-next" onClick={() => next && go(next.id)}>
          ›
        </button>
      </div>
      <p className="muted" data-role="rack-position">
        {position + 1} {translate("di")} {steps.length} · {rack.totalU}U{zoneLabel !== "" && ` · ${zoneLabel}`}
      </p>
      <p className="muted">{translate("Il disegno del rack arriverà con la vista Rack Layout; qui sotto gli occupanti.")}</p>

      <Section title={translate("Occupanti")} role="rack-occupants">
        {occupants.length === 0 ? (
          <p className="muted">{translate("Rack vuoto.")}</p>
        ) : (
          <ul className="rows">
            {occupants.map((line) => (
              <li key={`${line.kind}:${line.id}`}>
                <span className="mono">{line.units}</span> ·{" "}
                {line.device ? (
                  <>
                    <FieldLink route={{ screen: "device", id: line.id }}>{line.label}</FieldLink>{" "}
                    <span className="muted">
                      {[storedText(line.device.uniqueCode), storedText(getEffectiveDeviceTypeCached(line.device).name)].filter((part) => part !== "").join(" · ")}
                    </span>
                  </>
                ) : (
                  <>
                    {line.label}{" "}
                    <span className="muted">
                      {line.contained && line.contained.length > 0 ? translatePlural(line.contained.length, "Contiene {n} dispositivo", "Contiene {n} dispositivi") : translate("Accessorio")}
                    </span>
                    {line.contained?.map((device) => (
                      <div key={device.id} className="contained">
                        <FieldLink route={{ screen: "device", id: device.id }}>{storedText(device.label)}</FieldLink>
                      </div>
                    ))}
                  </>
                )}
              </li>
            ))}
          </ul>
        )}
      </Section>

      <ObjectIssues object={{ type: "rack", id: rackId }} extraLinks={zoneKey === null ? [] : [{ type: "zone", id: zoneKey }]} onOpen={(id) => navigation.navigate("push", { screen: "issue", id })} />
      <Section title={translate("Foto e allegati")}>
        <AttachmentStrip parent={{ type: "rack", id: rackId }} />
      </Section>
      <button type="button" className="touch" onClick={() => navigation.reveal({ type: "rack", id: rackId }, "rack")}>
        {translate("Apri Rack Layout")}
      </button>
    </div>
  );
}
