// A cable on site: its header, the five work stages with the next one to mark, its tests and the
// test dialog, issues, both ends, and the next piece of work.
import { useState } from "react";
import { translate, translatePlural } from "../../i18n";
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import { getPortTypes } from "../../library/signalTypes";
import { isRecord, storedText, type Connection } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { usePhysicalCableTypes, useRacks, useZones } from "../../stores/hooks";
import { branchKey, effectiveInstallStatus, connectionSegmentBase } from "../../utils/cableSegments";
import { verifyBlockers, type Blocker } from "../../utils/commissioning/blockers";
import { cableCommissioningState, cableName, cableTestSummary, cableTestTargets } from "../../utils/commissioning/state";
import { stampText, vocabularyEntry } from "../../utils/commissioning/texts";
import { CABLE_STAGES, COMMISSIONING_STATES, MEASUREMENT_UNITS, TEST_METHODS, TEST_RESULTS } from "../../utils/commissioning/vocabulary";
import { cableHeaderFacts, currentTestResult, measurementsText, nextStageStep } from "../../utils/field/cableWork";
import { deviceRackPlace } from "../../utils/field/racks";
import { MIXED, stageLabel, stageOptions, type StageField } from "../../utils/workStages";
import { resolvedDeviceZoneKey, resolveZoneKey } from "../../utils/zones";
import { Chip } from "../Commissioning/Chip";
import { ObjectIssues } from "../Commissioning/Issues/ObjectIssues";
import { Sheet } from "../Commissioning/Sheet";
import { useChangeActor } from "../Commissioning/useChangeActor";
import { useWorkspaceNavigation } from "../GoTo/navigationContext";
import { FieldLink, NextWorkButton, Section } from "./FieldParts";
import type { FieldData } from "./useFieldData";

export function FieldConnection({ connectionId, data }: { connectionId: string; data: FieldData }) {
  const project = useProject();
  const navigation = useWorkspaceNavigation();
  const physicalCableTypes = usePhysicalCableTypes();
  const connection = project.connections.find((entry) => entry.id === connectionId);
  if (!connection) return null;
  const signal = getPortTypes().get(storedText(connection.type));
  const facts = cableHeaderFacts(connection, data.devicesById, physicalCableTypes);
  return (
    <div data-role="field-connection" data-connection-id={connectionId}>
      <div className="card">
        <p className="field-object-title">
          <strong className="mono">{storedText(connection.code).trim() || translate("(senza codice)")}</strong>{" "}
          <span className="signal-swatch" style={{ background: signal.color }} aria-hidden="true" /> {signal.label}
          {signal.connector ? <span className="muted"> · {signal.connector}</span> : null}
        </p>
        <dl className="facts">
          <dt>{translate("Percorso")}</dt>
          <dd>{facts.distance}</dd>
          {facts.physicalType !== "" && (
            <>
              <dt>{translate("Tipo cavo")}</dt>
              <dd>{facts.physicalType}</dd>
            </>
          )}
          {facts.lengthMeters !== null && (
            <>
              <dt>{translate("Lunghezza")}</dt>
              <dd>{translate("{0} m", [String(facts.lengthMeters)])}</dd>
            </>
          )}
          {facts.route !== "" && (
            <>
              <dt>{translate("Tratta")}</dt>
              <dd>{facts.route}</dd>
            </>
          )}
          {facts.branches > 0 && (
            <>
              <dt>{translate("Destinazioni")}</dt>
              <dd>{translatePlural(facts.branches, "{0} ({n} diramazione)", "{0} ({n} diramazioni)", [String(facts.branches + 1)])}</dd>
            </>
          )}
          {connection.spare === true && (
            <>
              <dt>{translate("Tipo")}</dt>
              <dd>{translate("Cavo spare (tra zone)")}</dd>
            </>
          )}
        </dl>
      </div>

      <WorkSection connection={connection} />
      <TestSection connection={connection} />

      <ObjectIssues object={{ type: "connection", id: connectionId }} onOpen={(id) => navigation.navigate("push", { screen: "issue", id })} />
      <Ends connection={connection} data={data} />

      <div className="inline-buttons">
        <button type="button" className="touch" onClick={() => navigation.showInCableSchedule(connectionId)}>
          {translate("Apri in Cable Schedule")}
        </button>
        <button type="button" className="touch" onClick={() => navigation.showInSchematic({ type: "connection", id: connectionId })}>
          {translate("Mostra in System Schematic")}
        </button>
      </div>
      <NextWorkButton data={data} current={{ type: "connection", id: connectionId }} />
    </div>
  );
}

function WorkSection({ connection }: { connection: Connection }) {
  const project = useProject();
  const actor = useChangeActor();
  const [testing, setTesting] = useState(false);
  const [attempt, setAttempt] = useState<Blocker[] | null>(null);
  const state = cableCommissioningState(connection);
  const chip = vocabularyEntry(COMMISSIONING_STATES, state.state);
  const reached = CABLE_STAGES.filter((stage) => state.stages[stage.key]).length;
  const step = nextStageStep(state);
  const current = verifyBlockers(project, connection.id);
  const blockers = attempt ?? current;
  const verified = connection.verifyStatus === "verificato";
  const setFields = (patch: Record<string, string>) => project.setConnectionFields(connection.id, patch);
  const mark = () => {
    if (!step) return;
    if ("fields" in step) setFields(step.fields);
    else if ("opensTest" in step) setTesting(true);
    else {
      const answer = project.verifyCable(connection.id, actor);
      setAttempt(answer.ok ? null : answer.blockers);
    }
  };
  const select = (field: Exclude<StageField, "testStatus">, label: string) => (
    <label className="field">
      <span>{label}</span>
      <select value={storedText(connection[field])} disabled={!project.canEdit} data-field={field} onChange={(event) => setFields({ [field]: event.target.value })}>
        {stageOptions(field).map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
    </label>
  );
  return (
    <Section title={translate("Lavorazione")} role="cable-work">
      <p>
        <Chip tone={chip.tone}>{chip.label}</Chip>{" "}
        <span className="muted" data-role="stages-reached">
          {translatePlural(5, "{0}/{n} fase", "{0}/{n} fasi", [String(reached)])}
        </span>
      </p>
      <div className="chips">
        {CABLE_STAGES.map((stage) => (
          <Chip key={stage.key} tone={state.stages[stage.key] ? "ok" : "none"}>
            {state.stages[stage.key] ? "✓ " : ""}
            {/* i18n-marked: the labels of CABLE_STAGES */}
            {translate(stage.label)}
          </Chip>
        ))}
      </div>
      {project.canEdit && step && (
        <button type="button" className="touch primary" data-role="next-stage" data-stage={step.stage} disabled={"verifies" in step && current.length > 0} onClick={mark}>
          {step.label}
        </button>
      )}
      {project.canEdit && step && "verifies" in step && blockers.length > 0 && (
        <ul className="blockers" data-role="blockers">
          {blockers.map((blocker, i) => (
            <li key={i}>{blocker.ref ? <FieldLink route={{ screen: blocker.ref.type as "issue", id: blocker.ref.id }}>{blocker.message}</FieldLink> : blocker.message}</li>
          ))}
        </ul>
      )}
      {select("installStatus", translate("Stato posa"))}
      {select("terminationStatus", translate("Terminazione"))}
      {select("labelStatus", translate("Etichettatura"))}
      {state.install === MIXED && <p className="muted">{translate("Posa mista: tratti o diramazioni hanno stati diversi (dettaglio in Cable Schedule).")}</p>}
      <div className="field">
        <span>{translate("Verifica")}</span>
        {verified ? (
          <span>
            {translate("Verificato")} <span className="muted">{stampText(connection.verifiedAt, connection.verifiedBy)}</span>{" "}
            {project.canEdit && (
              <button type="button" className="touch" data-role="undo-verify" onClick={() => setFields({ verifyStatus: "" })}>
                {translate("Annulla verifica")}
              </button>
            )}
          </span>
        ) : (
          <span className="muted">{translate("Non verificato")}</span>
        )}
      </div>
      <label className="field">
        <span>{translate("Note")}</span>
        <textarea value={storedText(connection.notes)} rows={2} disabled={!project.canEdit} onChange={(event) => setFields({ notes: event.target.value })} />
      </label>
      {!project.canEdit && <p className="muted">{project.canPropose ? translate("Per proporre un cambio di stato usa Cable Schedule.") : translate("Progetto in sola lettura.")}</p>}
      {testing && <TestDialog connection={connection} onClose={() => setTesting(false)} />}
    </Section>
  );
}

function TestSection({ connection }: { connection: Connection }) {
  const project = useProject();
  const [testing, setTesting] = useState(false);
  const summary = cableTestSummary(connection);
  const result = currentTestResult(connection);
  const branched = cableTestTargets(connection).length > 1;
  const targetLabel = (target: unknown) => {
    if (target === null || target === undefined) return translate("Cavo intero");
    return summary.targets.find((entry) => entry.id === target)?.label ?? translate("Diramazione rimossa");
  };
  return (
    <Section title={`${translate("Test")} (${summary.history.length})`} role="cable-tests">
      {project.canEdit && (
        <button type="button" className="touch" data-role="record-test" onClick={() => setTesting(true)}>
          {translate("+ Registra test")}
        </button>
      )}
      <p>
        {translate("Esito attuale")}: <Chip tone={result.tone}>{result.text}</Chip>
      </p>
      {branched && summary.history.length > 0 && (
        <ul className="targets">
          {summary.targets.map((target) => (
            <li key={target.id}>
              {target.label}: {target.latest ? vocabularyEntry(TEST_RESULTS, target.latest.result).label : translate("Non testata")}
            </li>
          ))}
        </ul>
      )}
      <ul className="test-history" data-role="test-history">
        {summary.history.map((record, i) => {
          const resultEntry = vocabularyEntry(TEST_RESULTS, record.result);
          const method = record.method === "other" ? storedText(record.methodLabel) || vocabularyEntry(TEST_METHODS, "other").label : vocabularyEntry(TEST_METHODS, record.method).label;
          const measured = measurementsText(record.measurements);
          return (
            <li key={storedText(record.id) || i}>
              <Chip tone={resultEntry.tone}>{resultEntry.label}</Chip> <span className="muted">{stampText(record.testedAt, record.testedBy)}</span> · {method}
              {branched && ` · ${targetLabel(record.target)}`}
              {i === 0 && ` ${translate("· ultimo")}`}
              {measured !== "" && <div data-role="measurements">{measured}</div>}
              {storedText(record.note) !== "" && <div className="muted">{storedText(record.note)}</div>}
            </li>
          );
        })}
      </ul>
      {testing && <TestDialog connection={connection} onClose={() => setTesting(false)} />}
    </Section>
  );
}

interface MeasurementDraft {
  label: string;
  value: string;
  unit: string;
}

function TestDialog({ connection, onClose }: { connection: Connection; onClose(): void }) {
  const project = useProject();
  const actor = useChangeActor();
  const targets = cableTestTargets(connection);
  const [result, setResult] = useState("pass");
  const [target, setTarget] = useState<string | null>(null);
  const [method, setMethod] = useState("continuity");
  const [methodLabel, setMethodLabel] = useState("");
  const [measurements, setMeasurements] = useState<MeasurementDraft[]>([]);
  const [note, setNote] = useState("");
  const save = () => {
    project.addCableTest(
      connection.id,
      { result, target, method, ...(method === "other" ? { methodLabel } : {}), measurements, note },
      actor,
    );
    onClose();
  };
  const setRow = (i: number, patch: Partial<MeasurementDraft>) => setMeasurements((rows) => rows.map((row, j) => (j === i ? { ...row, ...patch } : row)));
  return (
    <Sheet
      title={translate("Test cavo {0}", [cableName(connection)])}
      onClose={onClose}
      role="test-dialog"
      footer={
        <>
          <button type="button" className="touch" onClick={onClose}>
            {translate("Annulla")}
          </button>
          <button type="button" className="touch primary" data-role="save-test" onClick={save}>
            {translate("Salva test")}
          </button>
        </>
      }
    >
      <div className="field">
        <span>{translate("Esito")}</span>
        <div className="segmented" role="group" aria-label={translate("Esito")}>
          {TEST_RESULTS.map((entry) => (
            <button key={entry.value} type="button" className={`touch tone-${entry.tone ?? "none"}`} aria-pressed={result === entry.value} onClick={() => setResult(entry.value)}>
              {/* i18n-marked: the labels of TEST_RESULTS */}
              {translate(entry.label)}
            </button>
          ))}
        </div>
      </div>
      {targets.length > 1 && (
        <div className="field">
          <span>{translate("Tratta testata")}</span>
          <label className="check">
            <input type="radio" name="test-target" checked={target === null} onChange={() => setTarget(null)} />
            {translate("Cavo intero (tutte le destinazioni)")}
          </label>
          {targets.map((entry) => (
            <label key={entry.id} className="check">
              <input type="radio" name="test-target" checked={target === entry.id} onChange={() => setTarget(entry.id)} />
              {translate("Solo {0}", [entry.label.toLowerCase()])}
            </label>
          ))}
        </div>
      )}
      <label className="field">
        <span>{translate("Metodo")}</span>
        <select value={method} onChange={(event) => setMethod(event.target.value)}>
          {TEST_METHODS.map((entry) => (
            <option key={entry.value} value={entry.value}>
              {/* i18n-marked: the labels of TEST_METHODS */}
              {translate(entry.label)}
            </option>
          ))}
        </select>
      </label>
      {method === "other" && (
        <label className="field">
          <span>{translate("Descrizione metodo")}</span>
          <input type="text" value={methodLabel} onChange={(event) => setMethodLabel(event.target.value)} />
        </label>
      )}
      <div className="field">
        <span>{translate("Misure (facoltative)")}</span>
        {measurements.map((row, i) => (
          <div key={i} className="measurement-row" data-role="measurement-row">
            <input type="text" value={row.label} placeholder={translate("Grandezza")} aria-label={translate("Grandezza")} onChange={(event) => setRow(i, { label: event.target.value })} />
            <input type="text" inputMode="decimal" value={row.value} placeholder={translate("Valore")} aria-label={translate("Valore")} onChange={(event) => setRow(i, { value: event.target.value })} />
            <input type="text" list="measurement-units" value={row.unit} placeholder={translate("Unità")} aria-label={translate("Unità")} onChange={(event) => setRow(i, { unit: event.target.value })} />
          </div>
        ))}
        <datalist id="measurement-units">
          {MEASUREMENT_UNITS.map((unit) => (
            <option key={unit} value={unit} />
          ))}
        </datalist>
        <button type="button" className="touch" data-role="add-measurement" onClick={() => setMeasurements((rows) => [...rows, { label: "", value: "", unit: "" }])}>
          {translate("+ Aggiungi misura")}
        </button>
      </div>
      <label className="field">
        <span>{translate("Nota")}</span>
        <textarea value={note} rows={2} onChange={(event) => setNote(event.target.value)} />
      </label>
    </Sheet>
  );
}

function EndCard({ title, deviceId, portId, data, branchStatus }: { title: string; deviceId: unknown; portId: unknown; data: FieldData; branchStatus?: string }) {
  const project = useProject();
  const zones = useZones();
  const racks = useRacks();
  const device = typeof deviceId === "string" ? data.devicesById.get(deviceId) : undefined;
  const port = device ? getEffectiveDeviceTypeCached(device).ports.find((entry) => entry.id === portId) : undefined;
  const place = device ? deviceRackPlace(device, { devicesById: data.devicesById, accessories: project.rackAccessories, racks }) : null;
  return (
    <div className="card end-card">
      <h4>{title}</h4>
      <p>
        {device ? (
          <FieldLink route={{ screen: "device", id: device.id }}>{storedText(device.label)}</FieldLink>
        ) : (
          <span className="tone-text-bad">{translate("(dispositivo eliminato)")}</span>
        )}{" "}
        {device && storedText(device.uniqueCode) !== "" && <span className="muted mono">{storedText(device.uniqueCode)}</span>}
      </p>
      <dl className="facts">
        <dt>{translate("Porta")}</dt>
        <dd>{port ? storedText(port.label) || port.id : storedText(portId) || "—"}</dd>
        {device && (
          <>
            <dt>{translate("Zona")}</dt>
            <dd>{resolveZoneKey(resolvedDeviceZoneKey(device, zones), zones).label}</dd>
            <dt>{translate("Rack")}</dt>
            <dd>{place ? [storedText(place.rack.name), place.units ?? ""].filter((part) => part !== "").join(" ") : translate("Non in rack")}</dd>
          </>
        )}
        {branchStatus !== undefined && (
          <>
            <dt>{translate("Stato posa diramazione")}</dt>
            <dd>{stageLabel(branchStatus)}</dd>
          </>
        )}
      </dl>
    </div>
  );
}

function Ends({ connection, data }: { connection: Connection; data: FieldData }) {
  const branches = Array.isArray(connection.toEndpoints) ? connection.toEndpoints.filter(isRecord) : [];
  const base = connectionSegmentBase(connection);
  return (
    <>
      <Section title={translate("Origine")}>
        <EndCard title={translate("Da")} deviceId={connection.fromDeviceId} portId={connection.fromPortId} data={data} />
      </Section>
      <Section title={branches.length > 0 ? `${translate("Destinazioni")} (${branches.length + 1})` : translate("Destinazione")}>
        <EndCard title={translate("A (principale)")} deviceId={connection.toDeviceId} portId={connection.toPortId} data={data} />
        {branches.map((branch, i) => (
          <EndCard
            key={branchKey(branch)}
            title={translate("Diramazione {0}", [String(i + 1)])}
            deviceId={branch.deviceId}
            portId={branch.portId}
            data={data}
            branchStatus={effectiveInstallStatus(base, branch.segments).effectiveStatus}
          />
        ))}
      </Section>
    </>
  );
}
