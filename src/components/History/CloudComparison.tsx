// "Questo dispositivo rispetto al cloud": the open project's local copy against its cloud copy, in
// the comparison view. The sync engine loads both; the conflict dialog and the history page show it.
import { useState } from "react";
import { translate } from "../../i18n";
import type { CompareItem, SnapshotComparison } from "../../revisions/compare";
import { compareSnapshots } from "../../revisions/compare";
import { compareWithCloud } from "../../sync/engine";
import type { Comparison } from "../../sync/syncEngine";
import { ComparisonView } from "./ComparisonView";

interface Props {
  navigationOf?: (item: CompareItem) => (() => void) | null;
  /** The engine's comparison; tests give their own. */
  compare?: () => Promise<Comparison>;
}

type Shown = { title: string; result: SnapshotComparison } | { error: string } | null;

export function CloudComparison({ navigationOf, compare = compareWithCloud }: Props) {
  const [busy, setBusy] = useState(false);
  const [shown, setShown] = useState<Shown>(null);
  const run = async () => {
    setBusy(true);
    try {
      const answer = await compare();
      // The cloud copy is the older side: what this device changed reads as added, removed, changed.
      setShown(answer.ok ? { title: answer.title, result: compareSnapshots(answer.cloud, answer.local) } : { error: answer.message });
    } catch {
      setShown({ error: translate("Confronto non riuscito.") });
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="cloud-comparison" data-role="cloud-comparison">
      <button type="button" data-role="conflict-compare" disabled={busy} onClick={() => void run()}>
        {busy ? translate("Confronto…") : translate("Confronta versione locale e cloud")}
      </button>
      {shown && "error" in shown && <p className="form-error">{shown.error}</p>}
      {shown && "result" in shown && <ComparisonView title={shown.title} labelA="" labelB="" comparison={shown.result} navigationOf={navigationOf} />}
    </div>
  );
}
