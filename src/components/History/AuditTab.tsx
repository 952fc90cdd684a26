// The project's audit log: for a cloud project the server's events beside the local ones it lacks,
// each with its provenance; filters, the count, and rows 100 at a time.
import { useCallback, useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { AUDIT_DOMAINS, auditDomainLabel, filterAuditEvents, formatAuditTime, readAuditEvents, type AuditEvent } from "../../audit/events";
import { listServerAuditEvents } from "../../cloud/governance";
import { auditAuthors, auditDayRange, mergeAuditHistory, type AuditProvenance } from "../../governance/auditHistory";
import { auditEpoch, DEFAULT_UPLOAD_SERVICES } from "../../governance/uploadQueue";
import { getUploadState, subscribeUploadState } from "../../governance/uploadState";
import { markForTranslation, translate, translatePlural } from "../../i18n";
import { isRecord } from "../../model/records";
import { errorMessage } from "../../platform/errorMessage";
import { useProject } from "../../provider/ProjectProvider";
import type { ServerAuditEvent } from "../../revisions/rows";
import { DayField } from "./DayField";

const PAGE = 100;

const PROVENANCE: Record<AuditProvenance, string> = {
  verified: markForTranslation("Verificato dal server"),
  pending: markForTranslation("In invio al cloud"),
  legacy: markForTranslation("Storico non verificato"),
};

const ACTOR_TIPS: Record<string, string> = {
  user: markForTranslation("Utente autenticato"),
  system: markForTranslation("Evento di sistema"),
  local: markForTranslation("Nessun utente autenticato (progetto locale)"),
};

const tip = (table: Record<string, string>, key: string): string | undefined =>
  // i18n-marked: the texts of PROVENANCE and ACTOR_TIPS
  Object.hasOwn(table, key) ? translate(table[key]!) : undefined;

interface Props {
  cloudProjectId: string | null;
  userId: string | null;
  /** The event's "Vai →", or null where it has none. */
  navigationOf(event: AuditEvent): (() => void) | null;
}

interface ServerLog {
  events: ServerAuditEvent[];
  nextBeforeSeq: number | null;
  error: string | null;
}

export function AuditTab({ cloudProjectId, userId, navigationOf }: Props) {
  const project = useProject();
  const upload = useSyncExternalStore(subscribeUploadState, getUploadState, getUploadState);
  const [server, setServer] = useState<ServerLog | null>(null);
  const [loadingOlder, setLoadingOlder] = useState(false);
  const [query, setQuery] = useState("");
  const [domain, setDomain] = useState("");
  const [author, setAuthor] = useState("");
  const [from, setFrom] = useState("");
  const [to, setTo] = useState("");
  const [shown, setShown] = useState(PAGE);

  // The newest page at start and whenever the audit upload has sent something.
  const lastFlushAt = upload.audit.lastFlushAt;
  useEffect(() => {
    if (!cloudProjectId) return;
    let live = true;
    listServerAuditEvents(cloudProjectId).then(
      (page) => live && setServer({ events: page.events, nextBeforeSeq: page.nextBeforeSeq, error: null }),
      (cause: unknown) => live && setServer({ events: [], nextBeforeSeq: null, error: errorMessage(cause, translate("Cronologia cloud non disponibile.")) }),
    );
    return () => {
      live = false;
    };
  }, [cloudProjectId, lastFlushAt]);

  const loadOlder = useCallback(() => {
    if (!cloudProjectId || !server || server.nextBeforeSeq === null) return;
    setLoadingOlder(true);
    listServerAuditEvents(cloudProjectId, server.nextBeforeSeq).then(
      (page) => {
        setServer((was) => (was ? { events: [...was.events, ...page.events], nextBeforeSeq: page.nextBeforeSeq, error: null } : was));
        setLoadingOlder(false);
      },
      (cause: unknown) => {
        setServer((was) => (was ? { ...was, error: errorMessage(cause, translate("Cronologia cloud non disponibile.")) } : was));
        setLoadingOlder(false);
      },
    );
  }, [cloudProjectId, server]);

  const local = useMemo(() => readAuditEvents(project.auditEvents), [project.auditEvents]);
  const listed = useMemo(
    () =>
      mergeAuditHistory({
        local,
        cloud: cloudProjectId
          ? {
              server: server && server.error === null ? server.events : server ? null : [],
              morePages: server?.nextBeforeSeq != null,
              userId,
              epoch: auditEpoch(cloudProjectId, DEFAULT_UPLOAD_SERVICES),
            }
          : null,
      }),
    [local, cloudProjectId, server, userId],
  );
  const provenance = useMemo(() => new Map(listed.map((item) => [item.event.id, item.provenance])), [listed]);
  const events = useMemo(() => listed.map((item) => item.event), [listed]);
  const authors = useMemo(() => auditAuthors(events), [events]);
  const filtered = useMemo(
    () => filterAuditEvents(events, { query, ...(domain ? { domain } : {}), ...(author ? { actorId: author } : {}), ...auditDayRange(from, to) }),
    [events, query, domain, author, from, to],
  );
  const rows = filtered.slice(0, shown);
  const rest = filtered.length - rows.length;

  return (
    <div className="history-audit" data-role="audit-tab">
      <div className="history-filters">
        <input type="search" aria-label={translate("Cerca nella cronologia…")} placeholder={translate("Cerca nella cronologia…")} value={query} onChange={(e) => setQuery(e.target.value)} />
        <label>
          {translate("Ambito")}{" "}
          <select value={domain} onChange={(e) => setDomain(e.target.value)}>
            <option value="">{translate("Tutti gli ambiti")}</option>
            {AUDIT_DOMAINS.map((id) => (
              <option key={id} value={id}>
                {auditDomainLabel(id)}
              </option>
            ))}
          </select>
        </label>
        <label>
          {translate("Autore")}{" "}
          <select value={author} onChange={(e) => setAuthor(e.target.value)}>
            <option value="">{translate("Tutti gli autori")}</option>
            {authors.map((entry) => (
              <option key={entry.key} value={entry.key}>
                {entry.name}
              </option>
            ))}
          </select>
        </label>
        <DayField label={translate("dal")} value={from} onChange={setFrom} />
        <DayField label={translate("al")} value={to} onChange={setTo} />
      </div>
      {cloudProjectId && (
        <p className="history-muted" data-role="audit-server-line">
          {translate("Cronologia del server")}
          {server?.error ? ` ${translate("non disponibile: {0}", [server.error])}` : ""}
          {upload.audit.lastError
            ? ` ${translate("· invio non riuscito: {0}", [upload.audit.lastError])}`
            : upload.audit.pending > 0
              ? ` ${translatePlural(upload.audit.pending, "· {n} evento in invio", "· {n} eventi in invio")}`
              : ""}
        </p>
      )}
      <p className="history-muted" data-role="audit-count">
        {translatePlural(filtered.length, "{n} evento", "{n} eventi")}
        {filtered.length < events.length ? ` ${translate("su {0}", [String(events.length)])}` : ""}{" "}
        {translate("· gli spostamenti e le modifiche ripetute sullo stesso oggetto entro un minuto sono un solo evento")}
      </p>
      {filtered.length === 0 ? (
        <p className="history-muted" data-role="audit-empty">
          {translate("Nessun evento registrato")} {events.length > 0 ? translate("con questi filtri") : translate("— le azioni significative compariranno qui")}.
        </p>
      ) : (
        <ul className="history-rows" data-role="audit-list">
          {rows.map((event) => {
            const go = navigationOf(event);
            const label = provenance.get(event.id);
            const actor = isRecord(event.actor) ? event.actor : { kind: "local", name: "" };
            const note = isRecord(event.meta) && typeof event.meta.note === "string" && event.meta.note !== "" ? event.meta.note : null;
            return (
              <li key={event.id} className="history-row audit-row" data-event-id={event.id} data-provenance={label ?? undefined}>
                <time className="history-time">{formatAuditTime(event.lastAt ?? event.at)}</time>
                <span className="audit-domain">{auditDomainLabel(event.domain)}</span>
                <span className="audit-summary">
                  {event.summary}
                  {(event.count ?? 1) > 1 ? ` × ${event.count}` : ""}
                  {note !== null ? ` — “${note}”` : ""}
                </span>
                {label && <span className="audit-provenance">{tip(PROVENANCE, label)}</span>}
                <span className="audit-actor" title={tip(ACTOR_TIPS, String(actor.kind))}>
                  {String(actor.name ?? "")}
                </span>
                {go && (
                  <button type="button" className="link" data-role="audit-goto" onClick={go}>
                    {translate("Vai →")}
                  </button>
                )}
              </li>
            );
          })}
        </ul>
      )}
      {rest > 0 && (
        <button type="button" onClick={() => setShown((was) => was + PAGE)}>
          {rest === 1 ? translate("Mostra un altro") : translate("Mostra altri {n}", { n: Math.min(PAGE, rest) })}
        </button>
      )}
      {cloudProjectId && server?.nextBeforeSeq != null && (
        <button type="button" disabled={loadingOlder} onClick={loadOlder}>
          {translate("Carica eventi più vecchi dal cloud")}
        </button>
      )}
    </div>
  );
}
