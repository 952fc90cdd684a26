// The readability check's dialogs: the wait while the zones are analysed, and "Zone troppo grandi
// per una sola pagina" with a choice per flagged zone. The rules are in `readability.ts`.
import { useState, type ReactNode } from "react";
import { currentLocale, formatNumber, translate, translatePlural } from "../../i18n";
import { defaultChoices, groupsText, MIN_READABLE_MM, readabilityFooter, zoneSizeText, type FlaggedZone, type ZoneChoice } from "./readability";

export function ReadabilityWaitingDialog() {
  return (
    <div className="dialog-backdrop">
      <div className="dialog readability-dialog" role="dialog" aria-modal="true" aria-label={translate("Verifica della leggibilità delle zone…")} data-role="readability-waiting">
        <h2>{translate("Verifica della leggibilità delle zone…")}</h2>
        <p>{translate("Controllo se le zone da stampare stanno su una pagina in modo leggibile.")}</p>
      </div>
    </div>
  );
}

export interface ReadabilityDialogProps {
  format: "print" | "pdf";
  zones: readonly FlaggedZone[];
  /** The choices, or null when the dialog is cancelled or closed. */
  onAnswer(choices: Record<string, ZoneChoice> | null): void;
}

export function ReadabilityDialog({ format, zones, onAnswer }: ReadabilityDialogProps) {
  const [choices, setChoices] = useState<Record<string, ZoneChoice>>(() => defaultChoices(zones));
  const choose = (key: string, choice: ZoneChoice) => setChoices((was) => ({ ...was, [key]: choice }));
  const footer = readabilityFooter(format, choices);
  const title = translate("Zone troppo grandi per una sola pagina");
  return (
    <div className="dialog-backdrop" onClick={() => onAnswer(null)} onKeyDown={(event) => event.key === "Escape" && onAnswer(null)}>
      <div className="dialog readability-dialog" role="dialog" aria-modal="true" aria-label={title} data-role="readability" onClick={(event) => event.stopPropagation()}>
        <h2>{title}</h2>
        <p>{translate("Su una sola pagina queste zone avrebbero il testo più piccolo di {0} mm e non si leggerebbero. Scegli come dividerle.", [formatNumber(MIN_READABLE_MM)])}</p>
        {zones.map((zone) => {
          const choice = choices[zone.rowKey] ?? { mode: "page" };
          const name = `readability-${zone.rowKey}`;
          const radio = (mode: ZoneChoice["mode"], next: ZoneChoice, label: string, hint: string | null, extra?: ReactNode) => (
            <li>
              <label>
                <input type="radio" name={name} value={mode} checked={choice.mode === mode} onChange={() => choose(zone.rowKey, next)} />
                {label}
              </label>
              {hint && <small>{hint}</small>}
              {extra}
            </li>
          );
          const separate = choice.mode === "boxes" && choice.groups !== null;
          return (
            <section key={zone.rowKey} data-zone={zone.rowKey}>
              <h3>{zone.label}</h3>
              <p>{zoneSizeText(zone, currentLocale)}</p>
              <ul>
                {zone.areas?.covers &&
                  radio("areas", { mode: "areas", areaIds: zone.areas.ids }, translate("Usa le aree di stampa già create: {0}", [formatNumber(zone.areas.ids.length)]), translate("Contengono tutti i dispositivi e tutti i cavi della zona."))}
                {zone.areas && !zone.areas.covers && (
                  <li className="readability-note">{translate("Ci sono aree di stampa su questa zona, ma non ne contengono tutti i dispositivi e i cavi: non vengono usate.")}</li>
                )}
                {radio(
                  "boxes",
                  { mode: "boxes", groups: zone.dense ? zone.groups.map((group) => group.id) : null },
                  translatePlural(zone.tiles, "Riquadri automatici (circa {n} foglio)", "Riquadri automatici (circa {n} fogli)"),
                  translate("La zona è divisa tra i dispositivi, senza tagliarli. Un cavo che passa da un riquadro all'altro riporta il codice in entrambi e una freccia verso il dispositivo di arrivo."),
                  <>
                    {zone.cutDevices > 0 && (
                      <small>
                        {translatePlural(
                          zone.cutDevices,
                          "{n} dispositivo non si può evitare e verrà attraversato da un taglio.",
                          "{n} dispositivi non si possono evitare e verranno attraversati da un taglio.",
                        )}
                      </small>
                    )}
                    {zone.dense && (
                      <label>
                        <input
                          type="checkbox"
                          checked={separate}
                          disabled={choice.mode !== "boxes"}
                          onChange={(event) => choose(zone.rowKey, { mode: "boxes", groups: event.target.checked ? zone.groups.map((group) => group.id) : null })}
                        />
                        {translate("Un export separato per tipo di cavo: {0}", [groupsText(zone)])}
                      </label>
                    )}
                  </>,
                )}
                {radio("manual", { mode: "manual" }, translate("Riquadri manuali"), translate("Disegni tu le aree di stampa sul canvas."))}
                {radio("page", { mode: "page" }, translate("Una sola pagina"), translate("Il testo resta piccolo."))}
              </ul>
            </section>
          );
        })}
        {footer.note && <p data-role="readability-note">{footer.note}</p>}
        <footer>
          <button type="button" onClick={() => onAnswer(null)}>
            {translate("Annulla")}
          </button>
          <button type="button" data-role="readability-confirm" onClick={() => onAnswer(choices)}>
            {footer.confirm}
          </button>
        </footer>
      </div>
    </div>
  );
}
