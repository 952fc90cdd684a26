// The project's types and ports the active library lacks or defines differently: put back into the
// library (adding only) or the library's definition taken into the project.
import { useMemo, useState } from "react";
import { translate, translatePlural } from "../../i18n";
import {
  acceptLibraryPortDefinition,
  isEmptyPlan,
  restoreToLibrary,
  type CatalogueRestorePlan,
  type DivergedPortItem,
  type MissingPortItem,
  type MissingTypeItem,
  type RestoreLibrary,
  type RestoreResult,
} from "../../library/catalogueRestore";
import type { Port } from "../../model/records";
import { useConfirm } from "../ConfirmProvider";
import { acceptQuestion, divergedLine, missingPortLine, missingTypeLine, restoreQuestion, restoreResultLine } from "./overviewTexts";

type Missing = { kind: "type"; item: MissingTypeItem } | { kind: "port"; item: MissingPortItem };

export interface CatalogRestorePanelProps {
  plan: CatalogueRestorePlan;
  canEdit: boolean;
  /** The library the plan was made against; read again before every write. */
  library: RestoreLibrary;
  /** The project keeps the library's definition of the port. */
  onAccept(typeId: string, portId: string, port: Port): void;
}

const cablesText = (count: number) => translatePlural(count, "{n} cavo", "{n} cavi");

export function CatalogRestorePanel({ plan, canEdit, library, onAccept }: CatalogRestorePanelProps) {
  const confirm = useConfirm();
  const [results, setResults] = useState<RestoreResult[]>([]);
  // The scope the plan was made in: a restore asked after the library switched changes nothing.
  const scope = useMemo(() => (plan ? library.currentScope() : null), [plan, library]);
  const missing: Missing[] = [...plan.missingTypes.map((item) => ({ kind: "type" as const, item })), ...plan.missingPorts.map((item) => ({ kind: "port" as const, item }))];
  if (isEmptyPlan(plan) && results.length === 0) return null;

  const restore = async (entries: Missing[]) => {
    const answer = await confirm(restoreQuestion(entries), { confirmLabel: translate("Ripristina nella libreria"), cancelLabel: translate("Annulla") });
    if (answer !== true) return;
    const ports = entries.flatMap((entry) => (entry.kind === "port" ? [entry.item] : []));
    const types = entries.flatMap((entry) => (entry.kind === "type" ? [entry.item] : []));
    setResults(restoreToLibrary(scope, ports, types, library));
  };
  const accept = async (item: DivergedPortItem) => {
    const answer = await confirm(acceptQuestion(item), { confirmLabel: translate("Usa la definizione della libreria"), cancelLabel: translate("Annulla") });
    if (answer !== true) return;
    const live = acceptLibraryPortDefinition(scope, item, library);
    if (live) onAccept(item.typeId, item.portId, live);
  };

  return (
    <section className="overview-section overview-restore" data-role="catalog-restore">
      <h3>{translate("La libreria attuale non coincide con quella su cui sono stati fatti i collegamenti")}</h3>
      <p className="overview-muted">
        {translate("I cavi non vengono toccati. Puoi ripristinare nella libreria ciò che il progetto ricorda (si aggiunge soltanto, una voce alla volta) oppure usare la definizione della libreria.")}
      </p>
      <ul className="overview-rows">
        {missing.map((entry) => (
          <li key={`${entry.kind}:${entry.item.typeId}:${entry.kind === "port" ? entry.item.portId : ""}`} data-restore-kind={entry.kind}>
            <span>{entry.kind === "type" ? missingTypeLine(entry.item) : missingPortLine(entry.item)}</span>
            {entry.kind === "port" && entry.item.labelClash && <span className="overview-warn"> {translate("Esiste già un’altra porta con lo stesso nome.")}</span>}
            <span className="overview-muted"> · {cablesText(entry.item.cables)}</span>
            <button type="button" disabled={!canEdit} onClick={() => void restore([entry])}>
              {translate("Ripristina nella libreria")}
            </button>
          </li>
        ))}
        {plan.diverged.map((item) => (
          <li key={`diverged:${item.typeId}:${item.portId}`} data-restore-kind="diverged">
            <span>{divergedLine(item)}</span>
            <span className="overview-muted"> · {cablesText(item.cables)}</span>
            <button type="button" disabled={!canEdit} onClick={() => void accept(item)}>
              {translate("Usa la definizione della libreria")}
            </button>
          </li>
        ))}
      </ul>
      {missing.length > 1 && (
        <button type="button" disabled={!canEdit} onClick={() => void restore(missing)}>
          {translate("Ripristina tutto nella libreria")}
        </button>
      )}
      {results.length > 0 && (
        <ul className="overview-rows" data-role="catalog-restore-results">
          {results.map((result, index) => (
            <li key={index} data-status={result.status}>
              {restoreResultLine(result)}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
