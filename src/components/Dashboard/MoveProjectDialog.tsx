// "Sposta progetto": the destinations, the analysis with its "Cosa cambia" lines, an optional
// client of the destination, and the move. The rules and the words live in projectMove.ts.
import { useState } from "react";
import type { Client } from "../../cloud/clients";
import { translate } from "../../i18n";
import { ChoiceDialog, type Choice } from "./ChoiceDialog";
import {
  analyseMove,
  changeLines,
  formerMemberText,
  moveDestinations,
  runMove,
  type Destination,
  type MoveAnalysis,
  type MoveOrganization,
  type MoveProject,
  type MoveResult,
  type MoveServices,
} from "./projectMove";
import { ClientPicker } from "./SaveDestinationDialog";

export interface MoveProjectDialogProps {
  project: MoveProject;
  organizations: readonly MoveOrganization[];
  services: MoveServices;
  listClients(organizationId: string): Promise<Client[]>;
  /** The move ended (either way): the page shows the result and refreshes its lists. */
  onDone(result: MoveResult): void;
  onClose(): void;
}

type Step =
  | { kind: "choose" }
  | { kind: "checking"; destination: Destination }
  | { kind: "failed"; destination: Destination }
  | { kind: "ready"; destination: Destination; analysis: MoveAnalysis }
  | { kind: "moving"; destination: Destination; analysis: MoveAnalysis };

export function MoveProjectDialog({ project, organizations, services, listClients, onDone, onClose }: MoveProjectDialogProps) {
  const [step, setStep] = useState<Step>({ kind: "choose" });
  const [clientId, setClientId] = useState<string | null>(null);
  const destinations = moveDestinations(project, organizations);
  const place = project.organizationName ?? translate("Progetto personale");

  const analyse = async (destination: Destination) => {
    setClientId(null);
    setStep({ kind: "checking", destination });
    try {
      setStep({ kind: "ready", destination, analysis: await analyseMove(services, project, destination) });
    } catch {
      setStep({ kind: "failed", destination });
    }
  };

  const move = async (destination: Destination, analysis: MoveAnalysis) => {
    setStep({ kind: "moving", destination, analysis });
    onDone(await runMove(services, project, destination, clientId));
  };

  const ready = step.kind === "ready" && step.analysis.kind === "ready" ? step.analysis : null;
  const choices: Choice[] =
    destinations.length === 0
      ? [{ label: translate("Chiudi"), run: onClose }]
      : [
          ...(step.kind === "failed" ? [{ label: translate("Riprova"), run: () => void analyse(step.destination) }] : []),
          {
            label: translate("Sposta"),
            primary: true,
            disabled: !ready || ready.signalTypes.missing.length > 0,
            run: () => {
              if (step.kind === "ready") void move(step.destination, step.analysis);
            },
          },
          { label: translate("Annulla"), run: onClose },
        ];

  return (
    <ChoiceDialog title={translate("Sposta progetto")} role="move-project" onCancel={onClose} choices={choices}>
      <p>
        {translate("\"{0}\" è in {1}.", [project.name, place])}
        {destinations.length > 0 && ` ${translate("Dove vuoi spostarlo?")}`}
      </p>
      {destinations.length === 0 ? (
        <p>{translate("Non ci sono altre destinazioni: per spostarlo in un'organizzazione devi esserne proprietario o amministratore.")}</p>
      ) : (
        <div className="destination-choices" role="radiogroup">
          {destinations.map((destination) => {
            const chosen = step.kind !== "choose" && step.destination.organizationId === destination.organizationId;
            return (
              <button
                key={destination.organizationId ?? ""}
                type="button"
                role="radio"
                aria-checked={chosen}
                data-destination={destination.organizationId ?? ""}
                disabled={step.kind === "checking" || step.kind === "moving"}
                onClick={() => void analyse(destination)}
              >
                {destination.name}
              </button>
            );
          })}
        </div>
      )}
      {step.kind === "checking" && <p role="status">{translate("Controllo accessi e clienti...")}</p>}
      {step.kind === "failed" && (
        <p className="form-error" role="alert">
          {translate("Impossibile controllare chi ha accesso al progetto. Controlla la connessione e riprova: non lo sposto senza saperlo.")}
        </p>
      )}
      {step.kind === "ready" && step.analysis.kind === "former-member" && (
        <p className="form-error" role="alert">
          {formerMemberText()}
        </p>
      )}
      {ready && step.kind === "ready" && (
        <>
          <h3>{translate("Cosa cambia")}</h3>
          <ul data-role="move-changes">
            {changeLines(project, step.destination, ready).map((line) => (
              <li key={line}>{line}</li>
            ))}
          </ul>
          {step.destination.organizationId !== null && (
            <ClientPicker key={step.destination.organizationId} organizationId={step.destination.organizationId} listClients={listClients} value={clientId} onChange={setClientId} />
          )}
        </>
      )}
      {step.kind === "moving" && <p role="status">{translate("Spostamento…")}</p>}
    </ChoiceDialog>
  );
}
