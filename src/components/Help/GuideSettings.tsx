// The first-use guides' settings: in the help index and on the preferences page.
import { useId, useState } from "react";
import { guidePrefs, reviewAllGuides } from "../../help/guidePrefs";
import { translate } from "../../i18n";
import { useGuidePrefs } from "./useGuidePrefs";
import "./help.css";

export function GuideSettings() {
  const prefs = useGuidePrefs();
  const hintId = useId();
  const [reviewed, setReviewed] = useState(false);
  const [failed, setFailed] = useState(false);
  const toggle = (enabled: boolean) => {
    setReviewed(false);
    setFailed(!guidePrefs.update((was) => ({ ...was, enabled })));
  };
  const review = () => {
    const saved = reviewAllGuides();
    setFailed(!saved);
    setReviewed(true);
  };
  return (
    <div className="help-guide-settings" data-role="guide-settings">
      <label className="form-check">
        <input type="checkbox" checked={prefs.enabled} aria-describedby={hintId} onChange={(event) => toggle(event.target.checked)} />
        <span>{translate("Mostra le guide di primo utilizzo")}</span>
      </label>
      <p id={hintId} className="section-muted">
        {translate("Ogni guida compare una volta a ogni apertura di Zunta, finché non scegli “Non mostrare più” o non le disattivi qui. La scelta vale solo per questo dispositivo.")}
      </p>
      <div className="section-buttons">
        <button type="button" onClick={review}>
          {translate("Rivedi tutte le guide")}
        </button>
      </div>
      {reviewed && <p role="status">{translate("Le guide ricompariranno la prossima volta che apri ogni parte di Zunta.")}</p>}
      {failed && (
        <p className="form-error" role="status">
          {translate("Non è stato possibile salvare la scelta su questo dispositivo: la guida tornerà alla prossima apertura.")}
        </p>
      )}
    </div>
  );
}
