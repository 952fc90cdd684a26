import { useEffect, useState } from "react";
import { translate } from "../../i18n";
import { updateController } from "../../updates/controller";
import { useUpdateState } from "../../updates/useUpdates";
import { acknowledgeWhatsNew, takeWhatsNewNow, type WhatsNew } from "../../updates/whatsNew";
import { ReleaseNotes } from "./ReleaseNotes";
import "./sections.css";

/** Waiting after the dashboard shows before the automatic check, so start-up stays quiet. */
export const AUTO_CHECK_DELAY_MS = 4000;

export interface UpdateNoticesProps {
  onOpenUpdates(): void;
}

function WhatsNewDialog({ news, onClose }: { news: WhatsNew; onClose(): void }) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [onClose]);
  return (
    <div className="modal-backdrop" onPointerDown={(event) => event.target === event.currentTarget && onClose()}>
      <div className="modal-card" role="dialog" aria-modal="true" aria-labelledby="whats-new-title" data-role="whats-new">
        <h2 id="whats-new-title">{translate("Novità di Zunta {0}", [news.version])}</h2>
        {news.notes.trim() === "" ? (
          <p>{translate("Zunta è stato aggiornato alla versione {0}.", [news.version])}</p>
        ) : (
          <ReleaseNotes notes={news.notes} />
        )}
        <div className="section-buttons">
          <button type="button" className="primary" autoFocus onClick={onClose}>
            {translate("Ho capito")}
          </button>
        </div>
      </div>
    </div>
  );
}

/** The header's update button, the automatic check, and what is new after an update (once). */
export function UpdateNotices({ onOpenUpdates }: UpdateNoticesProps) {
  const update = useUpdateState();
  const [news, setNews] = useState<WhatsNew | null>(null);

  useEffect(() => {
    const timer = setTimeout(() => updateController().startAutoCheck(), AUTO_CHECK_DELAY_MS);
    return () => clearTimeout(timer);
  }, []);

  useEffect(() => {
    let live = true;
    void takeWhatsNewNow().then((found) => live && setNews(found));
    return () => {
      live = false;
    };
  }, []);

  const acknowledge = () => {
    if (news) acknowledgeWhatsNew(news.version);
    setNews(null);
  };

  return (
    <>
      {update.state === "available" && update.available && (
        <button type="button" className="update-notice-button" data-role="update-notice" onClick={onOpenUpdates}>
          {translate("Aggiornamento {0} disponibile", [update.available.version])}
        </button>
      )}
      {update.state === "ready-to-restart" && (
        <button type="button" className="update-notice-button" data-role="update-notice" onClick={onOpenUpdates}>
          {translate("Riavvia per aggiornare")}
        </button>
      )}
      {news && <WhatsNewDialog news={news} onClose={acknowledge} />}
    </>
  );
}
