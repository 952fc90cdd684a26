import { useEffect, useRef, useState } from "react";
import { useCurrentTerms } from "../../accounts/useCurrentTerms";
import { currentLanguage, translate } from "../../i18n";
import { legalDocLabel, legalDocUrl, VENDOR } from "../../platform/externalLinks";
import { useAuth } from "../../providers/AuthProvider";
import { collectDiagnostics, diagnosticRows, type Diagnostics } from "../../support/diagnostics";
import { newDraft, readDraft, saveDraft, type SupportDraft } from "../../support/drafts";
import { handOffQuestion, type AssistantQuestion } from "../../support/handoff";
import { CATEGORY_FIELDS, CATEGORY_LABELS, TITLE_LIMIT, type SupportCategory, type SupportField, type ValidationErrors } from "../../support/request";
import { sendDraft } from "../../support/sending";
import type { SendResult } from "../../support/submit";
import { ExternalLink } from "../ExternalLink";
import { openAssistant } from "../../help/assistantState";
import { useAssistantAvailable } from "../AssistantPanel/AssistantPanel";
import { HelpIndex } from "../Help/HelpIndex";
import "./sections.css";

type Tab = SupportCategory | "docs";

export interface SupportViewProps {
  onOpenAbout(): void;
  /** A question handed over by the help assistant, taken once. */
  handoff?: AssistantQuestion | null;
  onHandoffTaken?(id: string): void;
}

interface FieldText {
  label: string;
  placeholder?: string;
}

function fieldTexts(category: SupportCategory, field: SupportField): FieldText {
  if (category === "problem") {
    switch (field) {
      case "title":
        return { label: translate("Titolo"), placeholder: translate("In breve: cosa non funziona?") };
      case "description":
        return { label: translate("Descrizione"), placeholder: translate("Cosa è successo, in quale vista.") };
      case "steps":
        return { label: translate("Passi per riprodurlo (facoltativo)"), placeholder: translate("1. Apri… 2. Clicca…") };
      case "expected":
        return { label: translate("Cosa ti aspettavi (facoltativo)") };
      case "actual":
        return { label: translate("Cosa è successo invece (facoltativo)") };
    }
  }
  if (category === "help") {
    return field === "title"
      ? { label: translate("Di cosa hai bisogno?"), placeholder: translate("Es. Come numero i cavi di un rack?") }
      : { label: translate("Descrivi la tua domanda") };
  }
  return field === "title"
    ? { label: translate("Funzionalità richiesta"), placeholder: translate("Es. Esportare il piano IP in CSV") }
    : { label: translate("Caso d’uso"), placeholder: translate("Cosa vorresti fare e perché ti serve.") };
}

const TABS: readonly Tab[] = ["problem", "help", "feature", "docs"];

function tabLabel(tab: Tab): string {
  switch (tab) {
    case "problem":
      return translate("Segnala un problema");
    case "help":
      return translate("Chiedi aiuto");
    case "feature":
      return translate("Richiedi una funzionalità");
    case "docs":
      return translate("Documentazione");
  }
}

function DocsTab({ onOpenAbout }: { onOpenAbout(): void }) {
  // The assistant opens where its panel is mounted.
  const assistantAvailable = useAssistantAvailable();
  return (
    <div className="section-card" data-role="support-docs">
      <p>{translate("La documentazione online è in preparazione. Nel frattempo puoi usare “Chiedi aiuto”: ti risponderemo direttamente.")}</p>
      <p>
        {translate("Sito:")} <ExternalLink href={VENDOR.site}>{new URL(VENDOR.site).host}</ExternalLink>
      </p>
      <p>{translate("Nell’app: {0} / {1} cerca oggetti e comandi.", ["⌘K", "Ctrl+K"])}</p>
      <div className="section-buttons">
        <button type="button" onClick={onOpenAbout}>
          {translate("Informazioni su Zunta")}
        </button>
        {assistantAvailable && (
          <button type="button" data-role="open-assistant" onClick={() => openAssistant()}>
            {translate("Chiedi a Zunta")}
          </button>
        )}
      </div>
      <HelpIndex />
    </div>
  );
}

export function SupportView({ onOpenAbout, handoff, onHandoffTaken }: SupportViewProps) {
  const { user } = useAuth();
  const userId = user?.id ?? "";
  const terms = useCurrentTerms();
  const [tab, setTab] = useState<Tab>("problem");
  const [draft, setDraft] = useState<SupportDraft>(() => (userId ? readDraft(userId, "problem") : newDraft()));
  const [errors, setErrors] = useState<ValidationErrors>({});
  const [sending, setSending] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [sent, setSent] = useState<SendResult | null>(null);
  const [diagnostics, setDiagnostics] = useState<Diagnostics | null>(null);
  const [copied, setCopied] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  const sendingRef = useRef(false);
  const takenHandoff = useRef<string | null>(null);

  const category: SupportCategory | null = tab === "docs" ? null : tab;
  // Ticked diagnostics are collected at once, and again after being unticked and ticked anew.
  const collecting = draft.includeDiagnostics && diagnostics === null;

  useEffect(() => {
    if (!draft.includeDiagnostics || diagnostics !== null) return;
    let live = true;
    void collectDiagnostics().then((collected) => live && setDiagnostics(collected));
    return () => {
      live = false;
    };
  }, [draft.includeDiagnostics, diagnostics]);

  const open = (next: Tab, loaded?: SupportDraft) => {
    setTab(next);
    setErrors({});
    setFailure(null);
    setSent(null);
    setCopied(false);
    setNotice(null);
    setDiagnostics(null);
    if (next === "docs" || !userId) return;
    setDraft(loaded ?? readDraft(userId, next));
  };

  useEffect(() => {
    if (!handoff || handoff.userId !== userId || takenHandoff.current === handoff.id) return;
    takenHandoff.current = handoff.id;
    onHandoffTaken?.(handoff.id);
    const justSent = tab === "help" && sent !== null;
    const current = tab === "help" && !justSent ? draft : readDraft(userId, "help");
    const outcome = handOffQuestion(handoff.question, current, justSent);
    saveDraft(userId, "help", outcome.draft);
    setTab("help");
    setErrors({});
    setFailure(null);
    setSent(null);
    setDiagnostics(null);
    setDraft(outcome.draft);
    setNotice(
      outcome.kind === "prefilled"
        ? translate("Domanda copiata dall’assistente: controlla il testo prima di inviare. Non è stato inviato nulla e la diagnostica è disattivata.")
        : translate("C’è già una bozza in Supporto: non è stata modificata e la diagnostica resta come l’avevi scelta."),
    );
  }, [handoff, userId, onHandoffTaken, tab, sent, draft]);

  if (!user) return null;

  const change = (next: SupportDraft) => {
    setDraft(next);
    if (category && sent === null) saveDraft(userId, category, next);
  };

  const setField = (field: SupportField, value: string) => {
    change({ ...draft, fields: { ...draft.fields, [field]: value } });
    // A field being corrected no longer shows what was wrong with it.
    if (errors[field]) setErrors(({ [field]: _fixed, ...rest }) => rest);
  };

  const toggleDiagnostics = (on: boolean) => {
    setDiagnostics(null);
    change({ ...draft, includeDiagnostics: on });
  };

  const send = async () => {
    if (!category || sendingRef.current) return;
    sendingRef.current = true;
    setSending(true);
    setFailure(null);
    const outcome = await sendDraft(userId, category, draft, draft.includeDiagnostics ? diagnostics : null);
    sendingRef.current = false;
    setSending(false);
    if (outcome.kind === "invalid") {
      setErrors(outcome.errors);
    } else if (outcome.kind === "failed") {
      setErrors({});
      setDraft(outcome.draft);
      setFailure(outcome.message);
    } else {
      setErrors({});
      setSent(outcome.result);
    }
  };

  const copyReference = async () => {
    if (!sent) return;
    try {
      await navigator.clipboard.writeText(sent.reference);
      setCopied(true);
    } catch {
      setCopied(false);
    }
  };

  const fresh = () => {
    if (!category) return;
    const next = newDraft();
    setSent(null);
    setCopied(false);
    setDiagnostics(null);
    setDraft(next);
  };

  const privacy = legalDocUrl("privacy", currentLanguage, terms);

  return (
    <section className="section-page" data-role="support" data-tab={tab}>
      <h1>{translate("Supporto")}</h1>
      <p className="section-muted">{translate("Scrivici per un problema, una domanda o un’idea. Ogni richiesta inviata riceve un riferimento.")}</p>
      <details>
        <summary>{translate("Cosa invia una richiesta")}</summary>
        <p className="section-muted">
          {translate(
            "Il tipo di richiesta, il titolo e il testo che scrivi, con il tuo account Zunta. La diagnostica tecnica solo se la alleghi, ed esattamente come la vedi nell’anteprima.",
          )}
        </p>
      </details>

      <div className="support-tabs" role="tablist">
        {TABS.map((id) => (
          <button key={id} type="button" role="tab" aria-selected={tab === id} data-tab={id} onClick={() => open(id)}>
            {tabLabel(id)}
          </button>
        ))}
      </div>

      {notice && <p className="form-hint" role="status">{notice}</p>}

      {tab === "docs" && <DocsTab onOpenAbout={onOpenAbout} />}

      {category && sent && (
        <div className="section-card" data-role="support-sent">
          <h2>{translate("Richiesta inviata. Grazie!")}</h2>
          {sent.existed && <p>{translate("Questa richiesta era già stata ricevuta: ecco il suo riferimento.")}</p>}
          <div className="section-row">
            <span>{translate("Riferimento")}</span>
            <span className="support-reference" data-testid="support-reference">
              {sent.reference}
            </span>
            <button type="button" onClick={() => void copyReference()}>
              {copied ? translate("Copiato") : translate("Copia")}
            </button>
          </div>
          <p className="section-muted">{translate("Citalo se ci scrivi di nuovo a proposito di questa richiesta.")}</p>
          <div className="section-buttons">
            <button type="button" onClick={fresh}>
              {translate("Nuova richiesta")}
            </button>
          </div>
        </div>
      )}

      {category && !sent && (
        <form
          className="section-card"
          data-role="support-form"
          data-category={category}
          onSubmit={(event) => {
            event.preventDefault();
            void send();
          }}
        >
          {draft.pending && !sending && !failure && (
            <p className="form-error" role="alert">
              {translate("Un invio precedente non è andato a buon fine: la richiesta non risulta inviata. Puoi riprovare (non verrà duplicata).")}
            </p>
          )}
          {errors.category && <p className="form-error">{errors.category}</p>}
          {CATEGORY_FIELDS[category].map((field) => {
            const { label, placeholder } = fieldTexts(category, field);
            const id = `support-${category}-${field}`;
            return (
              <div className="support-field" key={field}>
                <label htmlFor={id}>{label}</label>
                {field === "title" ? (
                  <input
                    id={id}
                    value={draft.fields[field] ?? ""}
                    maxLength={TITLE_LIMIT}
                    placeholder={placeholder}
                    onChange={(event) => setField(field, event.target.value)}
                  />
                ) : (
                  <textarea
                    id={id}
                    rows={field === "description" ? 4 : 3}
                    value={draft.fields[field] ?? ""}
                    placeholder={placeholder}
                    onChange={(event) => setField(field, event.target.value)}
                  />
                )}
                {errors[field] && <p className="form-error">{errors[field]}</p>}
              </div>
            );
          })}
          <p className="form-hint">{translate("La bozza resta su questo dispositivo finché non la invii.")}</p>

          <fieldset className="section-card" data-role="support-diagnostics">
            <legend>{translate("Diagnostica (facoltativa)")}</legend>
            <label className="form-check">
              <input type="checkbox" checked={draft.includeDiagnostics} onChange={(event) => toggleDiagnostics(event.target.checked)} />
              <span>{translate("Allega la diagnostica tecnica mostrata nell’anteprima")}</span>
            </label>
            <details>
              <summary>{translate("Cosa include e cosa no")}</summary>
              <p className="section-muted">
                {translate(
                  "Include versione, tipo di app e sistema, lingua, dimensione della finestra, stato di salvataggi, sincronizzazione e aggiornamenti, e gli ultimi errori dell’app ripuliti. Non include progetti, nomi, indirizzi, file né password.",
                )}
              </p>
            </details>
            {draft.includeDiagnostics && (
              <div data-role="diagnostics-preview">
                <p>{translate("Verrà inviato esattamente questo:")}</p>
                {collecting || !diagnostics ? (
                  <p className="section-muted">{translate("Raccolta…")}</p>
                ) : (
                  <dl className="diagnostics-preview">
                    {diagnosticRows(diagnostics).map((row) => (
                      <div key={row.key} style={{ display: "contents" }} data-key={row.key}>
                        <dt>
                          {
                            // i18n-marked: the diagnostics' labels
                            translate(row.label)
                          }
                        </dt>
                        <dd>{row.value}</dd>
                      </div>
                    ))}
                  </dl>
                )}
              </div>
            )}
          </fieldset>

          {failure && (
            <p className="form-error" role="alert" data-role="support-failure">
              {translate("Non inviata —")} {failure}
            </p>
          )}
          <div className="section-row">
            <button type="submit" className="primary" disabled={sending || (draft.includeDiagnostics && (collecting || !diagnostics))}>
              {sending ? translate("Invio…") : draft.pending ? translate("Riprova l’invio") : translate("Invia")}
            </button>
            <span className="section-muted">{draft.includeDiagnostics ? translate("Con diagnostica") : translate("Senza diagnostica")}</span>
          </div>
        </form>
      )}

      {category && (
        <p className="section-muted" data-role="support-footer">
          {
            // i18n-marked: the category labels
            translate(CATEGORY_LABELS[category])
          }
          {translate(" · inviata con il tuo account Zunta.")}
          {privacy && (
            <>
              {" "}
              <ExternalLink href={privacy}>{legalDocLabel("privacy", currentLanguage)}</ExternalLink>
            </>
          )}
        </p>
      )}
    </section>
  );
}
