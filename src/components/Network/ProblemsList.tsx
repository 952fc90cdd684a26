// The findings of the network checks in boxes by level, at most `limit` each; a finding with a
// reference opens it.
import { translate } from "../../i18n";
import type { FindingRef, NetworkFinding } from "../../utils/network/check";
import type { Tone } from "../../utils/vocabulary";
import "../Commissioning/commissioning.css";

export interface ProblemsListProps {
  checks: { errors: readonly NetworkFinding[]; warnings: readonly NetworkFinding[]; info: readonly NetworkFinding[] };
  limit: number;
  /** Errors and warnings only (the field's network screen). */
  withoutInfo?: boolean;
  onOpen(ref: NonNullable<FindingRef>): void;
}

function Box({ title, tone, findings, limit, onOpen }: { title: string; tone: Tone; findings: readonly NetworkFinding[]; limit: number; onOpen: ProblemsListProps["onOpen"] }) {
  if (findings.length === 0) return null;
  return (
    <section className={`finding-box tone-border-${tone}`} data-role="problem-box">
      <h4>
        {title} ({findings.length})
      </h4>
      <ul>
        {findings.slice(0, limit).map((finding, i) => (
          <li key={i}>
            {finding.ref ? (
              <button type="button" className="link" onClick={() => onOpen(finding.ref!)}>
                {finding.message}
              </button>
            ) : (
              finding.message
            )}
          </li>
        ))}
      </ul>
    </section>
  );
}

export function ProblemsList({ checks, limit, withoutInfo = false, onOpen }: ProblemsListProps) {
  const none = checks.errors.length + checks.warnings.length + (withoutInfo ? 0 : checks.info.length) === 0;
  if (none) return <p className="muted">{translate("Nessun problema di rete rilevato.")}</p>;
  return (
    <div className="check-boxes">
      <Box title={translate("Errori")} tone="bad" findings={checks.errors} limit={limit} onOpen={onOpen} />
      <Box title={translate("Avvisi")} tone="warn" findings={checks.warnings} limit={limit} onOpen={onOpen} />
      {!withoutInfo && <Box title={translate("Informazioni")} tone="neutral" findings={checks.info} limit={limit} onOpen={onOpen} />}
    </div>
  );
}
