// The revisions of the open project: a new revision, comparing two states, the list with sharing
// and restoring, and the restore dialog.
import { useCallback, useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { formatAuditTime } from "../../audit/events";
import { lifecycleStageLabel } from "../../audit/lifecycle";
import { listServerRevisions } from "../../cloud/governance";
import { createRevision, loadSnapshotForRevision, restoreRevision, shareRevision } from "../../governance/revisions";
import { SHARING_LABELS, sharingStateOf, subscribeSharingStates } from "../../governance/sharing";
import { translate, translatePlural } from "../../i18n";
import { isRecord, storedText, type AnyRecord } from "../../model/records";
import { revisionLabel } from "../../project/reducers/governance";
import { buildProjectBundle } from "../../provider/projectBundle";
import { presentProjectState, useProject } from "../../provider/ProjectProvider";
import { compareSnapshots, type CompareItem, type SnapshotComparison } from "../../revisions/compare";
import { documentSnapshot, nextRevisionNumber, revisionKindLabel } from "../../revisions/revision";
import { listRevisionSnapshotIds } from "../../storage/revisionSnapshots";
import { ComparisonView } from "./ComparisonView";
import { LifecycleBadge } from "./governanceUi";

const CURRENT = "__current__";
let sharingVersion = 0;
subscribeSharingStates(() => (sharingVersion += 1));
const readSharingVersion = () => sharingVersion;

interface Props {
  projectId: string;
  cloudProjectId: string | null;
  navigationOf?: (item: CompareItem) => (() => void) | null;
}

const currentDocument = () => {
  const state = presentProjectState();
  return state ? buildProjectBundle(state) : {};
};
const kindLabel = (kind: unknown) =>
  // i18n-marked: the labels of revisionKindLabel
  translate(revisionKindLabel(kind));
const sharingLabel = (state: keyof typeof SHARING_LABELS) =>
  // i18n-marked: the labels of SHARING_LABELS
  translate(SHARING_LABELS[state]);
const creatorName = (revision: AnyRecord) => (isRecord(revision.createdBy) ? storedText(revision.createdBy.name) : "");
const messageOf = (error: unknown, fallback: string) => (error instanceof Error && error.message ? error.message : fallback);

export function RevisionsTab({ projectId, cloudProjectId, navigationOf }: Props) {
  const project = useProject();
  useSyncExternalStore(subscribeSharingStates, readSharingVersion);
  const [serverRows, setServerRows] = useState<AnyRecord[]>([]);
  const [serverError, setServerError] = useState<string | null>(null);
  const [storedIds, setStoredIds] = useState<Set<string>>(new Set());
  const [name, setName] = useState("");
  const [note, setNote] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [sideA, setSideA] = useState("");
  const [sideB, setSideB] = useState(CURRENT);
  const [comparison, setComparison] = useState<{ a: string; b: string; result: SnapshotComparison } | null>(null);
  const [restoring, setRestoring] = useState<AnyRecord | null>(null);

  const refresh = useCallback(() => {
    void listRevisionSnapshotIds(projectId).then(setStoredIds, () => setStoredIds(new Set()));
    if (!cloudProjectId) return;
    listServerRevisions(cloudProjectId).then(
      (rows) => {
        setServerRows(rows);
        setServerError(null);
      },
      (failure: unknown) => setServerError(messageOf(failure, "")),
    );
  }, [projectId, cloudProjectId]);
  useEffect(refresh, [refresh, project.revisions]);

  const onServer = useMemo(() => new Set(serverRows.map((row) => String(row.id))), [serverRows]);
  const revisions = useMemo(() => {
    const byId = new Map<string, AnyRecord>(project.revisions.map((revision) => [String(revision.id), revision]));
    for (const row of serverRows) byId.set(String(row.id), { ...byId.get(String(row.id)), ...row });
    return [...byId.values()].sort((a, b) => Number(b.number) - Number(a.number) || String(b.createdAt).localeCompare(String(a.createdAt)));
  }, [project.revisions, serverRows]);
  const selectable = (revision: AnyRecord) => storedIds.has(String(revision.id)) || onServer.has(String(revision.id));
  const labelOf = (id: string) => (id === CURRENT ? translate("Stato attuale") : revisionLabel(revisions.find((revision) => revision.id === id) ?? { number: "?" }));

  const create = async () => {
    setBusy(true);
    setError(null);
    try {
      await createRevision({
        projectId,
        cloudProjectId,
        revisions,
        lifecycleState: project.lifecycle.state,
        name,
        note,
        document: currentDocument(),
        addRevision: project.addRevision,
        adoptRevisionNumbers: project.adoptRevisionNumbers,
      });
      setName("");
      setNote("");
    } catch (failure) {
      setError(messageOf(failure, translate("Impossibile creare la revisione.")));
    } finally {
      setBusy(false);
      refresh();
    }
  };

  const snapshotOf = async (id: string) => {
    if (id === CURRENT) return documentSnapshot(currentDocument());
    const snapshot = await loadSnapshotForRevision(projectId, id, cloudProjectId);
    if (!snapshot) throw new Error(cloudProjectId ? translate("Istantanea non disponibile (né qui né nel cloud).") : translate("Istantanea non disponibile su questo dispositivo."));
    return snapshot;
  };

  const compare = async () => {
    setError(null);
    try {
      const [a, b] = await Promise.all([snapshotOf(sideA), snapshotOf(sideB)]);
      setComparison({ a: sideA, b: sideB, result: compareSnapshots(a, b) });
    } catch (failure) {
      setError(messageOf(failure, translate("Confronto non riuscito.")));
    }
  };

  const canCreate = project.can("revision.create");
  const canRestore = project.can("revision.restore");
  return (
    <section className="revisions-tab" data-role="revisions-tab">
      {serverError !== null && <p className="form-error">{translate("Revisioni del cloud non disponibili: {0} — sono mostrate solo quelle di questo dispositivo.", [serverError])}</p>}
      {canCreate ? (
        <div className="revision-new" data-role="revision-new">
          <h3>{translate("Nuova revisione")}</h3>
          <p>{translate("Istantanea immutabile dello stato attuale del progetto (fase: {0}). Non è un secondo progetto modificabile.", [project.lifecycle.state ? lifecycleStageLabel(project.lifecycle.state) : "—"])}</p>
          <input value={name} maxLength={120} placeholder={translate("Nome (es. Emissione per gara)")} onChange={(event) => setName(event.target.value)} />
          <input value={note} maxLength={1000} placeholder={translate("Nota (facoltativa)")} onChange={(event) => setNote(event.target.value)} />
          <button type="button" className="primary" disabled={busy} onClick={() => void create()}>
            {translate("Crea R{0}", [String(nextRevisionNumber(revisions))])}
          </button>
        </div>
      ) : (
        <p>{translate("Il tuo ruolo consente di consultare e confrontare le revisioni, non di crearle.")}</p>
      )}
      <div className="revision-compare" data-role="revision-compare">
        <h3>{translate("Confronta")}</h3>
        <select value={sideA} aria-label="A" onChange={(event) => setSideA(event.target.value)}>
          <option value="">{translate("Revisione A…")}</option>
          {revisions.map((revision) => (
            <option key={String(revision.id)} value={String(revision.id)} disabled={!selectable(revision)}>
              {revisionLabel(revision)}
            </option>
          ))}
        </select>
        <select value={sideB} aria-label="B" onChange={(event) => setSideB(event.target.value)}>
          <option value={CURRENT}>{translate("Stato attuale")}</option>
          {revisions.map((revision) => (
            <option key={String(revision.id)} value={String(revision.id)} disabled={!selectable(revision)}>
              {revisionLabel(revision)}
            </option>
          ))}
        </select>
        <button type="button" disabled={sideA === "" || sideA === sideB} onClick={() => void compare()}>
          {translate("Confronta")}
        </button>
      </div>
      {error && (
        <p className="form-error" role="alert">
          {error}
        </p>
      )}
      {comparison && <ComparisonView labelA={labelOf(comparison.a)} labelB={labelOf(comparison.b)} comparison={comparison.result} navigationOf={navigationOf} />}
      <h3>{translate("Revisioni ({0})", [String(revisions.length)])}</h3>
      {revisions.length === 0 && <p>{translate("Nessuna revisione — crea la prima per fissare uno stato del progetto.")}</p>}
      <ul className="revision-list" data-role="revision-list">
        {revisions.map((revision) => {
          const id = String(revision.id);
          const stored = storedIds.has(id);
          const sharing = sharingStateOf(id, onServer.has(id));
          const stats = (revision.stats ?? {}) as { devices?: number; connections?: number };
          return (
            <li key={id} data-revision={id}>
              <strong>R{String(revision.number)}</strong> {storedText(revision.name) || kindLabel(revision.kind)}
              {revision.kind !== "named" && <span> ({kindLabel(revision.kind)})</span>}
              {revision.note ? <span className="revision-note"> {storedText(revision.note)}</span> : null}
              {typeof revision.lifecycleState === "string" && <LifecycleBadge state={revision.lifecycleState} />}
              <span> {formatAuditTime(storedText(revision.createdAt))}</span>
              <span> {creatorName(revision)}</span>
              <span title={translate("Impronta contenuto {0}", [storedText(revision.contentHash)])}>
                {" "}
                {translate("{0} disp. · {1}", [String(stats.devices ?? 0), translatePlural(stats.connections ?? 0, "{n} cavo", "{n} cavi")])}
              </span>
              {cloudProjectId ? (
                <span className="revision-sharing" data-sharing={sharing.state} title={sharing.message ?? undefined}>
                  {" "}
                  {sharingLabel(sharing.state)}
                </span>
              ) : (
                !stored && <span> {translate("istantanea non su questo dispositivo")}</span>
              )}
              {cloudProjectId && (sharing.state === "local" || sharing.state === "failed") && stored && canCreate && (
                <button type="button" onClick={() => void shareRevision({ projectId, cloudProjectId, revision }).then(refresh)}>
                  {translate("Condividi")}
                </button>
              )}
              {canRestore && (stored || onServer.has(id)) && (
                <button type="button" onClick={() => setRestoring(revision)}>
                  {translate("Ripristina…")}
                </button>
              )}
            </li>
          );
        })}
      </ul>
      {restoring && (
        <RestoreDialog
          revision={restoring}
          nextNumber={nextRevisionNumber(revisions)}
          onCancel={() => setRestoring(null)}
          onConfirm={async () => {
            await restoreRevision({
              projectId,
              cloudProjectId,
              target: restoring,
              revisions: project.revisions,
              lifecycleState: project.lifecycle.state,
              document: currentDocument(),
              restoreRevisionAction: project.restoreRevision,
              canRestore: () => project.can("revision.restore"),
              stillOpen: () => presentProjectState() !== null,
            });
            setRestoring(null);
            refresh();
          }}
        />
      )}
    </section>
  );
}

function RestoreDialog({ revision, nextNumber, onCancel, onConfirm }: { revision: AnyRecord; nextNumber: number; onCancel(): void; onConfirm(): Promise<void> }) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const stats = (revision.stats ?? {}) as { devices?: number; connections?: number };
  return (
    <div className="dialog-backdrop">
      <div className="dialog" role="dialog" aria-modal="true" aria-label={translate("Ripristina revisione")} data-role="restore-dialog">
        <h2>{translate("Ripristinare {0}?", [revisionLabel(revision)])}</h2>
        <p>
          {translate("Creata il {0} da {1} · {2}, {3}.", [
            formatAuditTime(storedText(revision.createdAt)),
            creatorName(revision) || "—",
            translatePlural(stats.devices ?? 0, "{n} dispositivo", "{n} dispositivi"),
            translatePlural(stats.connections ?? 0, "{n} cavo", "{n} cavi"),
          ])}
        </p>
        <ul>
          <li>{translate("Lo stato attuale viene prima salvato come revisione automatica (R{0}, “Prima del ripristino”).", [String(nextNumber)])}</li>
          <li>{translate("Il progetto torna ai dati della revisione con gli stessi identificativi; la revisione stessa non viene modificata.")}</li>
          <li>{translate("La fase del progetto, la cronologia e l’elenco revisioni restano invariati.")}</li>
          <li>{translate("La cronologia Annulla/Ripeti viene azzerata.")}</li>
        </ul>
        {error && (
          <p className="form-error" role="alert">
            {error}
          </p>
        )}
        <div className="dialog-actions">
          <button type="button" disabled={busy} onClick={onCancel}>
            {translate("Annulla")}
          </button>
          <button
            type="button"
            className="primary"
            disabled={busy}
            onClick={() => {
              setBusy(true);
              setError(null);
              onConfirm().catch((failure: unknown) => {
                setError(messageOf(failure, translate("Ripristino non riuscito.")));
                setBusy(false);
              });
            }}
          >
            {translate("Ripristina R{0}", [String(revision.number)])}
          </button>
        </div>
      </div>
    </div>
  );
}
