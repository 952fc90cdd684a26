// The result of comparing two snapshots: totals, then one collapsible row per group that differs.
import { useState } from "react";
import { translate } from "../../i18n";
import type { CompareItem, SnapshotComparison } from "../../revisions/compare";

const MARKS = { added: "+", removed: "−", changed: "~" } as const;

interface Props {
  /** Replaces "A → B" before the totals (the cloud comparison's own title). */
  title?: string;
  labelA: string;
  labelB: string;
  comparison: SnapshotComparison;
  /** What "Vai →" does for an item; null (or no function) shows no button. */
  navigationOf?: (item: CompareItem) => (() => void) | null;
}

export function ComparisonView({ title, labelA, labelB, comparison, navigationOf }: Props) {
  const [open, setOpen] = useState<string | null>(null);
  const { totals } = comparison;
  const empty = totals.added + totals.removed + totals.changed === 0;
  return (
    <section className="comparison" data-role="comparison">
      <h3>
        {title ?? `${labelA} → ${labelB}`}: +{totals.added} · −{totals.removed} · ~{totals.changed}
      </h3>
      {empty && <p>{translate("Nessuna differenza di ingegneria.")}</p>}
      {comparison.groups
        .filter((group) => group.counts.added + group.counts.removed + group.counts.changed > 0)
        .map((group) => (
          <div key={group.key} className="comparison-group" data-group={group.key}>
            <button type="button" aria-expanded={open === group.key} onClick={() => setOpen(open === group.key ? null : group.key)}>
              {group.label} +{group.counts.added} · −{group.counts.removed} · ~{group.counts.changed}
            </button>
            {open === group.key && (
              <ul>
                {(["added", "removed", "changed"] as const).flatMap((kind) =>
                  group[kind].map((item) => (
                    <li key={`${kind}:${item.id}`} data-kind={kind}>
                      <span className="comparison-mark">{MARKS[kind]}</span> <strong>{item.label}</strong>
                      {item.detail && <span className="comparison-detail"> {item.detail}</span>}
                      {item.changes && (
                        <ul>
                          {item.changes.map((change) => (
                            <li key={change.field}>
                              {change.label}: <s>{change.before}</s> → {change.after}
                            </li>
                          ))}
                        </ul>
                      )}
                      {kind !== "removed" && <GoButton action={navigationOf?.(item) ?? null} />}
                    </li>
                  )),
                )}
              </ul>
            )}
          </div>
        ))}
    </section>
  );
}

function GoButton({ action }: { action: (() => void) | null }) {
  if (!action) return null;
  return (
    <button type="button" className="link" data-role="comparison-goto" onClick={action}>
      {translate("Vai →")}
    </button>
  );
}
