// The properties panel's section of one selected cable: code, signal, ends (zones for a spare),
// physical type, branches, the main run's segments with their editor and preview, and the lock of
// its manual route.
import { useState } from "react";
import { formatNumber, translate } from "../../i18n";
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import { getPortTypes } from "../../library/signalTypes";
import { physicalCableTypeLabel } from "../../model/catalogRecords";
import { storedText, type BranchEndpoint, type CableSegment, type Connection } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { usePhysicalCableTypes, useZones } from "../../stores/hooks";
import { branchKey, clearFieldsFromPoint, connectionSegmentBase, segmentRanges, setFieldsFromPoint } from "../../utils/cableSegments";
import { noZoneLabel } from "../../utils/zones";
import { stageLabel, stageOptions } from "../../utils/workStages";
import { boundaryDraftOn, branchChoices, checkSegmentDraft, percentOf, physicalTypeChoices, restoreFields, segmentIssuesText, valuesInForce, type SegmentDraft } from "./cableSection";
import { useCollaboratorGate } from "./CollaboratorNotice";
import "./cableSection.css";

const DIFFERS = "#a78bfa";

export function CableSection({ connection }: { connection: Connection }) {
  const project = useProject();
  const types = usePhysicalCableTypes();
  const zones = useZones();
  const { notice, locked } = useCollaboratorGate({ type: "connection", id: connection.id });
  const disabled = !project.canEdit || locked;
  const signal = getPortTypes().get(connection.type);
  const deviceLabel = (id: string | null) => project.devices.find((device) => device.id === id)?.label ?? "?";
  const zoneName = (id: unknown, name: unknown) => zones.find((zone) => zone.id === id)?.name ?? (storedText(name) || noZoneLabel());
  const spare = connection.spare === true;
  const branches = Array.isArray(connection.toEndpoints) ? connection.toEndpoints : [];
  return (
    <div className="cable-section" data-role="cable-section">
      {notice}
      <label className="field-row">
        {translate("Codice cavo")}
        <CodeField value={storedText(connection.code)} disabled={disabled} onCommit={(code) => project.setConnectionCode(connection.id, code)} />
      </label>
      <p className="inline-field">
        <span className="dot" style={{ background: signal.color }} />
        {signal.label}
      </p>
      {spare ? (
        <>
          <p>{translate("Da: {0}", [zoneName(connection.fromZoneId, connection.fromZone)])}</p>
          <p>
            {translate("A: ")}
            {zoneName(connection.toZoneId, connection.toZone)}
          </p>
          <p className="muted">{translate("Cavo spare (nessun dispositivo collegato)")}</p>
        </>
      ) : (
        <>
          <p>{translate("Da: {0}", [deviceLabel(connection.fromDeviceId)])}</p>
          <p>
            {translate("A: ")}
            {deviceLabel(connection.toDeviceId)}
          </p>
        </>
      )}
      <label className="field-row">
        {translate("Tipo fisico cavo")}
        <select
          value={storedText(connection.physicalCableTypeId)}
          disabled={disabled}
          data-role="physical-type"
          onChange={(event) => project.setConnectionFields(connection.id, { physicalCableTypeId: event.target.value === "" ? null : event.target.value })}
        >
          <option value="">{translate("Non impostato")}</option>
          {physicalTypeChoices(types, connection.physicalCableTypeId).map((choice) => (
            <option key={choice.value} value={choice.value}>
              {choice.label}
            </option>
          ))}
        </select>
      </label>
      {!spare && (
        <>
          <Branches connection={connection} branches={branches} disabled={disabled} />
          <Segments connection={connection} disabled={disabled} />
          <BoundaryChange connection={connection} disabled={disabled} />
        </>
      )}
      <button type="button" data-role="route-lock" disabled={disabled} onClick={() => project.toggleLock(connection.id)}>
        {connection.locked === true ? translate("🔒 Bloccato — clicca per sbloccare") : translate("🔓 Sblocca per bloccare il percorso manuale")}
      </button>
      {project.editMode && (
        <p className="muted">
          {connection.locked === true
            ? translate("Sblocca il cavo per poterlo modificare manualmente.")
            : translate("Modalità modifica attiva: trascina i punti gialli, doppio click su un tratto per aggiungerne uno, doppio click su un punto per rimuoverlo.")}
        </p>
      )}
    </div>
  );
}

function CodeField({ value, disabled, onCommit }: { value: string; disabled: boolean; onCommit(value: string): void }) {
  const [draft, setDraft] = useState<{ base: string; text: string }>({ base: value, text: value });
  const text = draft.base === value ? draft.text : value;
  return (
    <input
      value={text}
      disabled={disabled}
      onChange={(event) => setDraft({ base: value, text: event.target.value })}
      onBlur={() => {
        if (text !== value) onCommit(text);
      }}
      onKeyDown={(event) => {
        if (event.key === "Enter") event.currentTarget.blur();
      }}
    />
  );
}

function Branches({ connection, branches, disabled }: { connection: Connection; branches: readonly BranchEndpoint[]; disabled: boolean }) {
  const project = useProject();
  return (
    <section data-role="branches">
      <h4>{translate("Diramazioni")}</h4>
      {branches.length === 0 && <p className="muted">{translate("Nessuna diramazione.")}</p>}
      <ul className="plain">
        {branches.map((branch) => {
          const device = project.devices.find((entry) => entry.id === branch.deviceId);
          const port = device ? (getEffectiveDeviceTypeCached(device).ports ?? []).find((entry) => entry.id === branch.portId) : undefined;
          return (
            <li key={branchKey(branch)} className="inline-field" data-branch={branchKey(branch)}>
              {[device ? device.label : translate("(dispositivo eliminato)"), port ? port.label : translate("[PORTA MANCANTE]")].join(" · ")}
              <button type="button" disabled={disabled} onClick={() => project.removeConnectionEndpoint(connection.id, branch.deviceId, branch.portId)}>
                {translate("Rimuovi")}
              </button>
            </li>
          );
        })}
      </ul>
      {!disabled && <BranchPicker connection={connection} />}
    </section>
  );
}

function BranchPicker({ connection }: { connection: Connection }) {
  const project = useProject();
  const [open, setOpen] = useState(false);
  const [deviceId, setDeviceId] = useState("");
  const [portId, setPortId] = useState("");
  if (!open) {
    return (
      <button type="button" data-role="add-branch" onClick={() => setOpen(true)}>
        {translate("+ Aggiungi diramazione")}
      </button>
    );
  }
  const choices = branchChoices(connection, project.devices, project.connections, project.zoneFilter, (device) => getEffectiveDeviceTypeCached(device).ports ?? []);
  const chosen = choices.find((choice) => choice.deviceId === deviceId);
  const close = () => {
    setOpen(false);
    setDeviceId("");
    setPortId("");
  };
  return (
    <div data-role="branch-picker">
      {choices.length === 0 ? (
        <p className="muted">{translate("Nessuna porta compatibile e libera disponibile in questa vista.")}</p>
      ) : (
        <>
          <select
            aria-label={translate("Seleziona dispositivo...")}
            value={deviceId}
            onChange={(event) => {
              setDeviceId(event.target.value);
              setPortId("");
            }}
          >
            <option value="">{translate("Seleziona dispositivo...")}</option>
            {choices.map((choice) => (
              <option key={choice.deviceId} value={choice.deviceId}>
                {choice.deviceLabel}
              </option>
            ))}
          </select>
          <select aria-label={translate("Seleziona porta...")} value={portId} disabled={!chosen} onChange={(event) => setPortId(event.target.value)}>
            <option value="">{translate("Seleziona porta...")}</option>
            {chosen?.ports.map((port) => (
              <option key={port.id} value={port.id}>
                {port.label}
              </option>
            ))}
          </select>
          <button
            type="button"
            data-role="branch-confirm"
            disabled={!chosen || portId === ""}
            onClick={() => {
              project.addConnectionEndpoint(connection.id, deviceId, portId);
              close();
            }}
          >
            {translate("Conferma")}
          </button>
        </>
      )}
      <button type="button" onClick={close}>
        {translate("Annulla")}
      </button>
    </div>
  );
}

const EMPTY_DRAFT: SegmentDraft = { from: "", to: "", installStatus: "", physicalCableTypeId: "" };

function Segments({ connection, disabled }: { connection: Connection; disabled: boolean }) {
  const project = useProject();
  const types = usePhysicalCableTypes();
  const segments: CableSegment[] = Array.isArray(connection.segments) ? connection.segments : [];
  const base = connectionSegmentBase(connection);
  const baseType = connection.physicalCableTypeId ?? null;
  const [editing, setEditing] = useState<{ id: string | null; draft: SegmentDraft } | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const typeLabel = (id: string | null | undefined) => physicalCableTypeLabel(types, id) || translate("Non impostato");

  const confirm = () => {
    if (!editing) return;
    const check = checkSegmentDraft(segments, editing.draft, editing.id);
    if (!check.ok) return setMessage(check.message);
    const { id, startFraction, endFraction, overrides } = check.segment;
    if (editing.id === null) project.addCableSegment(connection.id, check.segment);
    else {
      const old = segments.find((segment) => segment.id === editing.id);
      // The reducer merges overrides: one dropped ("Eredita dal base") needs the segment replaced.
      const dropped = old ? Object.keys(old.overrides ?? {}).some((key) => !Object.hasOwn(overrides, key)) : false;
      if (dropped) {
        project.removeCableSegment(connection.id, id);
        project.addCableSegment(connection.id, check.segment);
      } else project.updateCableSegment(connection.id, id, { startFraction, endFraction, overrides });
    }
    setEditing(null);
    setMessage(null);
  };

  return (
    <section data-role="segments">
      <h4>{translate("Tratti")}</h4>
      <p className="muted">
        {translate("Stato posa base:")} {stageLabel(base.installStatus)} · {translate("Tipo fisico base:")} {typeLabel(baseType)}
      </p>
      {segments.length === 0 && <p className="muted">{translate("Nessun tratto personalizzato.")}</p>}
      <ol className="plain">
        {segments.map((segment, i) => {
          const ownType = Object.hasOwn(segment.overrides ?? {}, "physicalCableTypeId");
          return (
            <li key={segment.id} data-segment={segment.id}>
              <strong>{translate("Tratto {0}", [String(i + 1)])}</strong> {translate("Da: {0}% · A: {1}%", [formatNumber(percentOf(segment.startFraction)), formatNumber(percentOf(segment.endFraction))])}
              <div>
                {translate("Stato posa:")} {stageLabel(segment.overrides?.installStatus ?? base.installStatus)} · {translate("Tipo fisico:")}{" "}
                {ownType ? (
                  <span className="inline-field">
                    {segment.overrides.physicalCableTypeId !== baseType && <span className="dot" style={{ background: DIFFERS }} title={translate("Diverso dal tipo fisico base")} />}
                    {typeLabel(segment.overrides.physicalCableTypeId)}
                  </span>
                ) : (
                  translate("Eredita dal base")
                )}
              </div>
              <button
                type="button"
                disabled={disabled}
                onClick={() =>
                  setEditing({
                    id: segment.id,
                    draft: {
                      from: formatNumber(percentOf(segment.startFraction)),
                      to: formatNumber(percentOf(segment.endFraction)),
                      installStatus: storedText(segment.overrides?.installStatus),
                      physicalCableTypeId: storedText(segment.overrides?.physicalCableTypeId),
                    },
                  })
                }
              >
                {translate("Modifica")}
              </button>
              <button type="button" disabled={disabled} title={translate("Ripristina valore base")} onClick={() => project.removeCableSegment(connection.id, segment.id)}>
                {translate("Rimuovi")}
              </button>
            </li>
          );
        })}
      </ol>
      {editing === null ? (
        <button type="button" data-role="add-segment" disabled={disabled} onClick={() => setEditing({ id: null, draft: EMPTY_DRAFT })}>
          {translate("+ Aggiungi tratto")}
        </button>
      ) : (
        <div className="segment-editor" data-role="segment-editor">
          <label className="field-row">
            {translate("Da (%)")}
            <input value={editing.draft.from} inputMode="decimal" onChange={(event) => setEditing({ ...editing, draft: { ...editing.draft, from: event.target.value } })} />
          </label>
          <label className="field-row">
            {translate("A (%)")}
            <input value={editing.draft.to} inputMode="decimal" onChange={(event) => setEditing({ ...editing, draft: { ...editing.draft, to: event.target.value } })} />
          </label>
          <label className="field-row">
            {translate("Stato posa")}
            <select value={editing.draft.installStatus} onChange={(event) => setEditing({ ...editing, draft: { ...editing.draft, installStatus: event.target.value } })}>
              {stageOptions("installStatus").map((option) => (
                <option key={option.value} value={option.value}>
                  {option.label}
                </option>
              ))}
            </select>
          </label>
          <label className="field-row">
            {translate("Tipo fisico")}
            <select value={editing.draft.physicalCableTypeId} onChange={(event) => setEditing({ ...editing, draft: { ...editing.draft, physicalCableTypeId: event.target.value } })}>
              <option value="">{translate("Eredita dal base")}</option>
              {physicalTypeChoices(types, editing.draft.physicalCableTypeId || null).map((choice) => (
                <option key={choice.value} value={choice.value}>
                  {choice.label}
                </option>
              ))}
            </select>
          </label>
          {message !== null && (
            <p className="warn" role="alert" data-role="segment-message">
              {message}
            </p>
          )}
          <span className="inline-field">
            <button type="button" data-role="segment-confirm" onClick={confirm}>
              {translate("Conferma")}
            </button>
            <button
              type="button"
              onClick={() => {
                setEditing(null);
                setMessage(null);
              }}
            >
              {translate("Annulla")}
            </button>
          </span>
        </div>
      )}
      {segments.length > 0 && (
        <div data-role="segment-preview">
          <h5>{translate("Anteprima")}</h5>
          <ul className="plain">
            {segmentRanges(base, segments).map((range) => (
              <li key={`${range.startFraction}-${range.endFraction}`}>
                {formatNumber(percentOf(range.startFraction))}–{formatNumber(percentOf(range.endFraction))}% {stageLabel(range.installStatus)}
                {range.physicalCableTypeId && (
                  <span className="inline-field">
                    {" · "}
                    {range.physicalCableTypeId !== baseType && <span className="dot" style={{ background: DIFFERS }} />}
                    {typeLabel(range.physicalCableTypeId)}
                  </span>
                )}
              </li>
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}

const INHERIT = "";

/** The change from a point picked on the drawn cable onwards, and the restore of the base values. */
function BoundaryChange({ connection, disabled }: { connection: Connection; disabled: boolean }) {
  const project = useProject();
  const draft = boundaryDraftOn(project.boundaryDraft, connection.id, null);
  if (!draft) return null;
  // Keyed by the point: another pick refreshes the values and clears ticks and messages.
  return <BoundaryForm key={draft.fraction} connection={connection} fraction={draft.fraction} disabled={disabled} />;
}

function BoundaryForm({ connection, fraction, disabled }: { connection: Connection; fraction: number; disabled: boolean }) {
  const project = useProject();
  const types = usePhysicalCableTypes();
  const base = connectionSegmentBase(connection);
  const segments = connection.segments;
  const [values, setValues] = useState(() => valuesInForce(base, segments, fraction));
  const [restoreStatus, setRestoreStatus] = useState(false);
  const [restoreType, setRestoreType] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const fieldValues = { installStatus: values.installStatus === INHERIT ? null : values.installStatus, physicalCableTypeId: values.physicalCableTypeId === INHERIT ? null : values.physicalCableTypeId };
  const apply = () => {
    const check = setFieldsFromPoint(base, segments, fraction, fieldValues);
    if (!check.ok) return setMessage(segmentIssuesText(check.issues));
    project.applyCableSegmentFields(connection.id, fraction, fieldValues);
    project.setBoundaryDraft(null);
  };
  const restore = () => {
    const chosen = restoreFields(restoreStatus, restoreType);
    if (!chosen.ok) return setMessage(chosen.message);
    const check = clearFieldsFromPoint(base, segments, fraction, chosen.fields);
    if (!check.ok) return setMessage(segmentIssuesText(check.issues));
    project.restoreCableSegmentFields(connection.id, fraction, chosen.fields);
    project.setBoundaryDraft(null);
  };
  return (
    <section className="segment-editor" data-role="boundary-change">
      <h5>{`${translate("Da qui in avanti (")}${formatNumber(percentOf(fraction))}%)`}</h5>
      <label className="field-row">
        {translate("Stato posa")}
        <select value={values.installStatus} disabled={disabled} onChange={(event) => setValues({ ...values, installStatus: event.target.value })}>
          <option value={INHERIT}>{translate("Eredita dal base")}</option>
          {stageOptions("installStatus")
            .filter((option) => option.value !== "")
            .map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
        </select>
      </label>
      <label className="field-row">
        {translate("Tipo fisico")}
        <select value={values.physicalCableTypeId} disabled={disabled} onChange={(event) => setValues({ ...values, physicalCableTypeId: event.target.value })}>
          <option value={INHERIT}>{translate("Eredita dal base")}</option>
          {physicalTypeChoices(types, values.physicalCableTypeId || null).map((choice) => (
            <option key={choice.value} value={choice.value}>
              {choice.label}
            </option>
          ))}
        </select>
      </label>
      <span className="inline-field">
        <button type="button" data-role="boundary-apply" disabled={disabled} onClick={apply}>
          {translate("Applica")}
        </button>
        <button type="button" onClick={() => project.setBoundaryDraft(null)}>
          {translate("Annulla")}
        </button>
      </span>
      <h5>{translate("Ripristina valore base")}</h5>
      <span className="inline-field">
        <label className="inline-field">
          <input type="checkbox" checked={restoreStatus} onChange={(event) => setRestoreStatus(event.target.checked)} />
          {translate("Stato posa")}
        </label>
        <label className="inline-field">
          <input type="checkbox" checked={restoreType} onChange={(event) => setRestoreType(event.target.checked)} />
          {translate("Tipo fisico cavo")}
        </label>
        <button type="button" data-role="boundary-restore" disabled={disabled} onClick={restore}>
          {translate("Ripristina")}
        </button>
      </span>
      {message !== null && (
        <p className="warn" role="alert" data-role="boundary-message">
          {message}
        </p>
      )}
    </section>
  );
}
