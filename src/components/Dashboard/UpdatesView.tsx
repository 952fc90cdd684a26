import { useEffect, useState } from "react";
import { translate } from "../../i18n";
import { getRuntimeInfo, isStoreBuild } from "../../platform/runtimeInfo";
import { updateController } from "../../updates/controller";
import { checkTime, progressDisplay } from "../../updates/display";
import { setUpdatePrefs } from "../../updates/prefs";
import { canDownload, type UpdateStatus } from "../../updates/state";
import { useUpdatePrefs, useUpdateState } from "../../updates/useUpdates";
import type { UpdateRiskReport } from "../../updates/workAtRisk";
import { ReleaseNotes } from "./ReleaseNotes";
import "./sections.css";

export interface UpdatesViewProps {
  onOpenSupport(): void;
}

function statusText(state: UpdateStatus): string {
  switch (state) {
    case "idle":
      return translate("Non ancora verificato in questa sessione.");
    case "checking":
      return translate("Verifica in corso…");
    case "up-to-date":
      return translate("Zunta è aggiornato.");
    case "available":
      return translate("È disponibile un aggiornamento.");
    case "downloading":
      return translate("Download in corso…");
    case "installing":
      return translate("Installazione in corso…");
    case "ready-to-restart":
      return translate("Aggiornamento installato: riavvia Zunta per usarlo.");
    case "failed":
      return translate("Aggiornamento non riuscito.");
    case "unsupported":
      return "";
  }
}

function useRuntimeVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    void getRuntimeInfo().then((info) => live && setVersion(info.version));
    return () => {
      live = false;
    };
  }, []);
  return version;
}

function UnsupportedUpdates({ version }: { version: string | null }) {
  const store = isStoreBuild();
  return (
    <section className="section-page" data-role="updates" data-state="unsupported">
      <h1>{translate("Aggiornamenti")}</h1>
      <div className="section-card">
        {store ? (
          <>
            <p>
              {version
                ? translate(
                    "Hai installato Zunta (versione {0}) dal Microsoft Store: gli aggiornamenti arrivano dallo Store, non c’è nulla da scaricare qui.",
                    [version],
                  )
                : translate("Hai installato Zunta dal Microsoft Store: gli aggiornamenti arrivano dallo Store, non c’è nulla da scaricare qui.")}
            </p>
            <p className="section-muted">{translate("Per cercarli subito apri il Microsoft Store e vai a Libreria › Ottieni aggiornamenti.")}</p>
          </>
        ) : (
          <>
            <p>
              {version
                ? translate("Stai usando l’app web (versione {0}): si aggiorna da sola a ogni apertura, non c’è nulla da scaricare.", [version])
                : translate("Stai usando l’app web: si aggiorna da sola a ogni apertura, non c’è nulla da scaricare.")}
            </p>
            <p className="section-muted">{translate("Gli aggiornamenti da scaricare riguardano solo l’app desktop di Zunta.")}</p>
          </>
        )}
      </div>
    </section>
  );
}

export function UpdatesView({ onOpenSupport }: UpdatesViewProps) {
  const update = useUpdateState();
  const prefs = useUpdatePrefs();
  const runtimeVersion = useRuntimeVersion();
  const [risk, setRisk] = useState<UpdateRiskReport | null>(null);
  const [restartRefused, setRestartRefused] = useState<string | null>(null);
  const controller = updateController();

  const watchesRisk = update.state === "available" || update.state === "ready-to-restart";
  useEffect(() => {
    if (!watchesRisk) return;
    let live = true;
    void controller.workAtRisk().then((report) => live && setRisk(report));
    return () => {
      live = false;
    };
  }, [controller, watchesRisk]);

  if (update.state === "unsupported") return <UnsupportedUpdates version={runtimeVersion} />;

  const busy = update.state === "checking" || update.state === "downloading" || update.state === "installing";
  const failedOffer = update.state === "failed" && canDownload(update);
  const offering = update.state === "available" || update.state === "downloading" || update.state === "installing" || update.state === "ready-to-restart";
  const offer = offering || failedOffer ? update.available : null;
  const progress = update.state === "downloading" && update.progress ? progressDisplay(update.progress) : null;
  const saveBlocked = risk?.blocking === true;
  const blockedText =
    restartRefused ?? (saveBlocked ? translate("Un salvataggio locale non è riuscito: il riavvio è bloccato finché non si risolve.") : null);

  const restart = async () => {
    setRestartRefused(null);
    const outcome = await controller.restartToUpdate();
    if (!outcome.restarted && outcome.reason === "local-save") {
      setRestartRefused(
        translate("Un salvataggio locale non è riuscito: risolvilo prima di riavviare (vedi lo stato del progetto). Il riavvio non è stato eseguito."),
      );
      setRisk(await controller.workAtRisk());
    }
  };

  return (
    <section className="section-page" data-role="updates" data-state={update.state}>
      <h1>{translate("Aggiornamenti")}</h1>
      <div className="section-card">
        <div className="section-row">
          <span>
            {translate("Versione installata:")} <strong data-testid="installed-version">{update.currentVersion ?? runtimeVersion ?? "…"}</strong>
          </span>
          <span className="section-muted">{translate("Canale: stabile")}</span>
        </div>
        <p className="update-status" data-state={update.state} role="status">
          {statusText(update.state)}
          {(update.state === "up-to-date" || update.state === "available") && update.checkedAt
            ? ` ${translate("· verificato alle {0}", [checkTime(update.checkedAt)])}`
            : ""}
        </p>
        {update.state === "failed" && update.error && (
          <p className="form-error" role="alert" data-kind={update.error.kind}>
            {update.error.message}
          </p>
        )}
      </div>

      {offer && (
        <div className="section-card" data-role="update-offer">
          <h2>
            {translate("Versione")} {offer.version}
            {offer.date && <span className="section-muted"> · {offer.date.slice(0, 10)}</span>}
          </h2>
          {offer.notes.trim() === "" ? <p className="section-muted">{translate("Nessuna nota di rilascio.")}</p> : <ReleaseNotes notes={offer.notes} />}
        </div>
      )}

      {progress && (
        <div className="section-card" data-role="update-progress">
          <div className="update-progress" data-unknown={progress.percent === null ? "" : undefined}>
            <span style={progress.percent === null ? undefined : { width: `${progress.percent}%` }} />
          </div>
          <p className="section-muted">{progress.text}</p>
        </div>
      )}

      {watchesRisk && risk?.cloudPending && (
        <p className="update-warning">
          {translate("Alcune modifiche non sono ancora sul cloud: sono salvate su questo dispositivo e verranno inviate dopo il riavvio.")}
        </p>
      )}
      {watchesRisk && blockedText && (
        <p className="update-warning form-error" role="alert" data-role="restart-blocked">
          {blockedText}
        </p>
      )}

      <div className="section-buttons">
        {update.state !== "ready-to-restart" && (
          <button type="button" disabled={busy} onClick={() => void controller.checkNow()}>
            {update.state === "checking"
              ? translate("Verifica…")
              : update.state === "failed"
                ? translate("Riprova")
                : translate("Verifica aggiornamenti")}
          </button>
        )}
        {(update.state === "available" || failedOffer) && (
          <button type="button" className="primary" onClick={() => void controller.downloadAndInstall()}>
            {failedOffer ? translate("Riprova lo scaricamento") : translate("Scarica e installa")}
          </button>
        )}
        {update.state === "ready-to-restart" && (
          <button type="button" className="primary" disabled={saveBlocked} onClick={() => void restart()}>
            {translate("Riavvia Zunta")}
          </button>
        )}
      </div>

      <div className="section-card">
        <label className="form-check">
          <input type="checkbox" checked={prefs.autoCheck} onChange={(event) => setUpdatePrefs({ autoCheck: event.target.checked })} />
          <span>{translate("Verifica automaticamente all’avvio")}</span>
        </label>
        <p className="form-hint">{translate("Solo verifica: nulla viene scaricato o installato senza la tua conferma.")}</p>
      </div>

      <footer className="section-muted">
        <p>{translate("Ogni aggiornamento è firmato: se la firma non corrisponde, Zunta lo rifiuta e resta alla versione attuale.")}</p>
        <p>
          {translate("Problemi con un aggiornamento?")}{" "}
          <button type="button" className="link" onClick={onOpenSupport}>
            {translate("Supporto")}
          </button>
        </p>
      </footer>
    </section>
  );
}
