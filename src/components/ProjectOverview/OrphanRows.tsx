// Cable ends whose port the device's current type lacks: what is known of the port, the free ports
// that could replace it, and the repair (every end of that device on the missing port moves).
import { useState } from "react";
import { translate } from "../../i18n";
import type { MissingPortFinding, PortCandidate } from "../../utils/endpoints";
import { useConfirm } from "../ConfirmProvider";
import { GoToFirst } from "./GoToFirst";
import { orphanStatusLine, portText, repairQuestion } from "./overviewTexts";

export interface OrphanRowsProps {
  orphans: readonly MissingPortFinding[];
  canEdit: boolean;
  onRemap(deviceIds: readonly string[], oldPortId: string, newPortId: string): void;
}

export function OrphanRows({ orphans, canEdit, onRemap }: OrphanRowsProps) {
  return (
    <ul className="overview-rows" data-role="orphan-rows">
      {orphans.map((finding) => (
        <OrphanRow key={`${finding.connectionId}:${finding.field}`} finding={finding} canEdit={canEdit} onRemap={onRemap} />
      ))}
    </ul>
  );
}

function CandidateOptions({ candidates }: { candidates: readonly PortCandidate[] }) {
  const suggested = candidates.filter((candidate) => candidate.suggested);
  const others = candidates.filter((candidate) => !candidate.suggested);
  const option = (candidate: PortCandidate) => (
    <option key={candidate.id} value={candidate.id}>
      {portText(candidate)}
    </option>
  );
  return (
    <>
      {suggested.length > 0 && <optgroup label={translate("Stesso nome e tipo (da verificare)")}>{suggested.map(option)}</optgroup>}
      {others.length > 0 && <optgroup label={suggested.length > 0 ? translate("Altre porte libere") : translate("Porte libere")}>{others.map(option)}</optgroup>}
    </>
  );
}

function OrphanRow({ finding, canEdit, onRemap }: { finding: MissingPortFinding; canEdit: boolean; onRemap: OrphanRowsProps["onRemap"] }) {
  const confirm = useConfirm();
  const candidates = finding.candidates ?? [];
  const [chosen, setChosen] = useState("");
  const candidate = candidates.find((entry) => entry.id === chosen);
  const offersRepair = finding.status !== "type-unavailable" && candidates.length > 0 && finding.missingPortId !== null;

  const repair = async () => {
    if (!candidate || finding.missingPortId === null) return;
    const answer = await confirm(repairQuestion(finding, candidate), { confirmLabel: translate("Ricollega"), cancelLabel: translate("Annulla") });
    if (answer === true) onRemap([finding.deviceId], finding.missingPortId, candidate.id);
  };

  return (
    <li data-orphan={finding.connectionId} data-status={finding.status}>
      <div className="overview-row-head">
        <strong>{finding.code}</strong>
        <GoToFirst target={{ type: "connection", id: finding.connectionId }} />
        <span>
          {finding.deviceName} ({finding.field})
        </span>
      </div>
      <div className="overview-muted" data-role="orphan-status">
        {orphanStatusLine(finding)}
      </div>
      {offersRepair && (
        <div className="overview-row-actions">
          <select value={chosen} disabled={!canEdit} aria-label={translate("Scegli una porta libera…")} onChange={(event) => setChosen(event.target.value)}>
            <option value="">{translate("Scegli una porta libera…")}</option>
            <CandidateOptions candidates={candidates} />
          </select>
          <button type="button" disabled={!canEdit || !candidate} onClick={() => void repair()}>
            {translate("Ricollega")}
          </button>
        </div>
      )}
    </li>
  );
}
