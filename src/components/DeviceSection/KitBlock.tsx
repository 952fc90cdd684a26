// The kit block of a placed device: the kit's name and missing roles, this component, every
// component with its rack and drawing, "Vai" to the others, "Duplica kit" and "Stacca dal kit".
import { useState } from "react";
import { translate } from "../../i18n";
import { getLiveDeviceType } from "../../library/deviceLibrary";
import type { Device } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { useDrawings, useRacks } from "../../stores/hooks";
import { detachQuestion, kitBlockOf } from "../../utils/kitTexts";
import { useConfirm } from "../ConfirmProvider";

export interface KitBlockProps {
  device: Device;
  disabled: boolean;
  goToDevice(deviceId: string): void;
}

export function KitBlock({ device, disabled, goToDevice }: KitBlockProps) {
  const project = useProject();
  const racks = useRacks();
  const drawings = useDrawings();
  const confirm = useConfirm();
  const [refusal, setRefusal] = useState<string | null>(null);
  const block = kitBlockOf({ device, kitInstances: project.kitInstances, devices: project.devices, racks, drawings, resolveType: getLiveDeviceType });
  if (!block) return null;

  const duplicate = () => {
    const answer = project.duplicateKitInstance(block.kitInstanceId);
    setRefusal(answer.ok ? null : translate("Impossibile duplicare: il kit di origine non è valido."));
  };
  const detach = async () => {
    if ((await confirm(detachQuestion(block))) === true) project.detachKitComponent(block.kitInstanceId, device.id);
  };

  return (
    <section className="device-kit" data-role="device-kit">
      <p className="device-kit-name">
        <strong>{translate("Kit")}</strong> {block.name}
      </p>
      {block.missingRoles.length > 0 && (
        <p className="warn" data-role="kit-incomplete">
          {translate("⚠ Kit incompleto — manca:")} {block.missingRoles.join(", ")}
        </p>
      )}
      <p>
        {translate("Questo componente")}: {block.role}
        {block.componentLabel && ` · ${block.componentLabel}`}
      </p>
      <p className="device-subtitle">{translate("Componenti")}</p>
      <ul className="device-kit-rows">
        {block.rows.map((row, index) => {
          if (row.kind === "missing") {
            return (
              <li key={`missing-${index}`} className="warn">
                {translate("⚠ {0} — Componente mancante", [row.role])}
              </li>
            );
          }
          if (row.kind === "invalid") {
            return (
              <li key={`invalid-${index}`} className="warn">
                {translate("⚠ {0} — riferimento non valido ({1})", [row.role, row.deviceId])}
              </li>
            );
          }
          return (
            <li key={row.deviceId} data-role="kit-row" data-device={row.deviceId}>
              <span>
                {row.self ? "● " : "○ "}
                {row.role} — {row.label}
              </span>
              {row.self ? (
                <em> {translate("Questo dispositivo")}</em>
              ) : (
                <button type="button" data-role="kit-go" onClick={() => goToDevice(row.deviceId)}>
                  {translate("Vai")}
                </button>
              )}
              <small>
                {row.rack} · {row.drawing}
              </small>
            </li>
          );
        })}
      </ul>
      <div className="device-row">
        <button
          type="button"
          data-role="kit-duplicate"
          disabled={disabled}
          title={translate("Crea una copia indipendente di questo kit — nuovi dispositivi, nessun collegamento/posizionamento/rack ereditato")}
          onClick={duplicate}
        >
          {translate("Duplica kit")}
        </button>
        <button
          type="button"
          data-role="kit-detach"
          disabled={disabled}
          title={translate("Il dispositivo resta nel progetto, ma smette di appartenere a questo kit")}
          onClick={() => void detach()}
        >
          {translate("Stacca dal kit")}
        </button>
      </div>
      {refusal && <p className="warn">{refusal}</p>}
    </section>
  );
}
