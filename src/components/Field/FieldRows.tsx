// Rows of the field lists that several screens show: a piece of work and a device.
import { translate } from "../../i18n";
import type { Rack, Zone } from "../../model/catalogRecords";
import { storedText, type Device, type RackAccessory } from "../../model/records";
import type { WorkItem } from "../../utils/commissioning/overview";
import { vocabularyEntry } from "../../utils/commissioning/texts";
import { COMMISSIONING_STATES, DEVICE_STATUSES } from "../../utils/commissioning/vocabulary";
import { deviceRackPlace } from "../../utils/field/racks";
import { resolvedDeviceZoneKey, resolveZoneKey } from "../../utils/zones";
import { Chip, StatusDot } from "../Commissioning/Chip";
import { FieldRow } from "./FieldParts";
import type { FieldData } from "./useFieldData";

export function WorkRow({ item }: { item: WorkItem }) {
  const state = vocabularyEntry(COMMISSIONING_STATES, item.state);
  return (
    <FieldRow
      route={{ screen: item.type, id: item.id }}
      role="work-row"
      title={
        <>
          {item.type === "connection" ? translate("Cavo ") : ""}
          {item.title}
        </>
      }
      side={item.blocking ? <StatusDot tone="warn" label={translate("Bloccato")} /> : <StatusDot tone={state.tone} label={state.label} />}
    />
  );
}

export function DeviceRow({
  device,
  typeName,
  data,
  zones,
  racks,
  accessories,
}: {
  device: Device;
  typeName: string;
  data: FieldData;
  zones: readonly Zone[];
  racks: readonly Rack[];
  accessories: readonly RackAccessory[];
}) {
  const zoneLabel = resolveZoneKey(resolvedDeviceZoneKey(device, zones), zones).label;
  const place = deviceRackPlace(device, { devicesById: data.devicesById, accessories, racks });
  const status = storedText(device.commissioningStatus);
  const chip = status === "" ? null : vocabularyEntry(DEVICE_STATUSES, status);
  return (
    <FieldRow
      route={{ screen: "device", id: device.id }}
      role="device-row"
      title={device.label}
      subtitle={
        <>
          <span>{[storedText(device.uniqueCode), typeName || translate("Tipo mancante")].filter((part) => part !== "").join(" · ")}</span>
          <br />
          <span>{[zoneLabel, place ? [storedText(place.rack.name), place.units ?? ""].filter((part) => part !== "").join(" ") : ""].filter((part) => part !== "").join(" · ")}</span>
        </>
      }
      side={chip ? <Chip tone={chip.tone}>{chip.label}</Chip> : undefined}
    />
  );
}

