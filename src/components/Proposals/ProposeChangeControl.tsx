// The install status for a user who may only propose: the value, and "Proponi modifica" with the
// status list, "Invia proposta" and "Annulla".
import { useState } from "react";
import { translate } from "../../i18n";
import type { Connection } from "../../model/records";
import { stageLabel, stageOptions } from "../../utils/workStages";
import { sendFailureText, sendProposal, statusProposal } from "./proposals";
import { useOpenCloudProjectId } from "./useCloudProjectId";

export function ProposeChangeControl({ connection }: { connection: Connection }) {
  const cloudProjectId = useOpenCloudProjectId();
  const current = typeof connection.installStatus === "string" ? connection.installStatus : "";
  const [open, setOpen] = useState(false);
  const [value, setValue] = useState(current);
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const send = () => {
    setSending(true);
    setError(null);
    sendProposal(cloudProjectId, statusProposal(connection, value)).then(
      () => {
        setSending(false);
        setOpen(false);
      },
      (failure: unknown) => {
        setSending(false);
        setError(sendFailureText(failure));
      },
    );
  };

  return (
    <div className="propose-control" data-role="propose-status">
      <span className="field-label">{translate("Stato posa")}</span>
      <span data-role="status-value">{stageLabel(current)}</span>
      {!open ? (
        <button
          type="button"
          className="link"
          onClick={() => {
            setValue(current);
            setError(null);
            setOpen(true);
          }}
        >
          {translate("Proponi modifica")}
        </button>
      ) : (
        <span className="inline-field">
          <select aria-label={translate("Stato posa")} value={value} disabled={sending} onChange={(event) => setValue(event.target.value)}>
            {stageOptions("installStatus").map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
          <button type="button" data-role="propose-send" disabled={sending || value === current} onClick={send}>
            {sending ? translate("Invio…") : translate("Invia proposta")}
          </button>
          <button type="button" disabled={sending} onClick={() => setOpen(false)}>
            {translate("Annulla")}
          </button>
        </span>
      )}
      {error !== null && (
        <p className="error" role="alert" data-role="propose-error">
          {error}
        </p>
      )}
    </div>
  );
}
