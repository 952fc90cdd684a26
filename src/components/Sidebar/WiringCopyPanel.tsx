// Copying the internal wiring of another zone onto this one: the plan's counts and first blocking
// reason, and "Copia cablaggio" when every cable can be copied.
import { useMemo, useState } from "react";
import { translate, translatePlural } from "../../i18n";
import { useProject } from "../../provider/ProjectProvider";
import { usePhysicalCableTypes, useZones } from "../../stores/hooks";
import { planWiringCopy } from "../../utils/wiringCopy";
import type { ZoneRow } from "../../utils/zones";
import { usePortTypes } from "../useLibrary";

export function WiringCopyPanel({ target, rows, onClose }: { target: ZoneRow; rows: readonly ZoneRow[]; onClose(): void }) {
  const project = useProject();
  const zones = useZones();
  const cableTypes = usePhysicalCableTypes();
  const signalTypes = usePortTypes();
  const [source, setSource] = useState("");
  const plan = useMemo(
    () =>
      source === ""
        ? null
        : planWiringCopy(project.devices, project.connections, source, target.key, zones, { settings: { cableCodeTemplate: project.cableCodeTemplate }, cableTypes, signalTypes }),
    [source, project.devices, project.connections, project.cableCodeTemplate, target.key, zones, cableTypes, signalTypes],
  );
  const summary = (() => {
    if (!plan) return null;
    if (!plan.ok) {
      const others = plan.blocked.length - 1;
      const more = others === 0 ? "" : ` ${translatePlural(others, "(e un altro)", "(e altri {n})")}`;
      return `${plan.blocked[0]!.reason}${more} ${translate("Nessun cavo viene copiato finché tutti possono esserlo.")}`;
    }
    if (plan.creatable.length === 0) return translate("Nessun cavo abbinabile automaticamente.");
    const parts = [translatePlural(plan.creatable.length, "{n} cavo da creare.", "{n} cavi da creare.")];
    const moved = plan.creatable.filter((cable) => cable.fromPortMoved || cable.toPortMoved).length;
    if (moved > 0) {
      parts.push(
        translatePlural(
          moved,
          "{n} su una porta diversa dello stesso tipo (la corrispondente era occupata o assente).",
          "{n} su porte diverse dello stesso tipo (le corrispondenti erano occupate o assenti).",
        ),
      );
    }
    const skipped = plan.skipped.filter((entry) => !entry.blocking).length;
    if (skipped > 0) parts.push(translatePlural(skipped, "{n} saltato (dispositivo ambiguo o cavo diviso).", "{n} saltati (dispositivo ambiguo o cavo diviso)."));
    return parts.join(" ");
  })();
  return (
    <div className="zones-copy" data-role="wiring-copy">
      <label>
        {translate("Copia da:")}{" "}
        <select value={source} onChange={(event) => setSource(event.target.value)}>
          <option value="">{translate("— seleziona zona —")}</option>
          {rows
            .filter((row) => row.key !== target.key)
            .map((row) => (
              <option key={row.key} value={row.key}>
                {row.label}
              </option>
            ))}
        </select>
      </label>
      {summary && <p className="zones-copy-summary">{summary}</p>}
      <div className="zones-copy-actions">
        <button
          type="button"
          disabled={!plan || !plan.ok || plan.creatable.length === 0}
          onClick={() => {
            if (!plan) return;
            project.applyZoneWiringCopy({ creatable: plan.creatable.map((cable) => ({ ...cable, code: cable.code ?? null })) });
            onClose();
          }}
        >
          {translate("Copia cablaggio")}
        </button>
        <button type="button" onClick={onClose}>
          {translate("Annulla")}
        </button>
      </div>
    </div>
  );
}
