// The port list of a library type or of one placed device's own ports: rows grouped by side, the
// add, distribute and remove buttons, and the removal's checks (the cables of the open project for
// a device; every project through the usage scan for a type) with the impact dialog.
import { useEffect, useMemo, useRef, useState } from "react";
import { formatNumber, markForTranslation, translate, translatePlural } from "../../i18n";
import { connectorChoices } from "../../library/portFaces";
import type { PortTypeTable } from "../../library/signalTypes";
import {
  canRemovePort,
  changePortSide,
  changePortType,
  commitOffset,
  distributeSide,
  newPort,
  POE_CLASSES,
  POE_DIRECTIONS,
  PORT_SIDES,
  PORT_SPEEDS,
  portGroups,
  portTakesDirection,
  portTakesSpeed,
  setPortMember,
} from "../../library/typeFieldRules";
import { projectUsageList, replacementPorts, typePortDeletion, type ProjectPortUsage, type TypeUsageReport } from "../../library/typeUsageScan";
import type { Connection, Device, Port, PortSide } from "../../model/records";
import { portRemovalImpact, type PortScope } from "../../utils/endpoints";
import { portDisplayNames, sideWord } from "../../utils/portDisplay";
import { useNotice } from "../ConfirmProvider";
import { LazySelect } from "../LazySelect";
import { CommitField } from "./CommitField";

export interface PortListEditorProps {
  ports: readonly Port[];
  onChange(ports: Port[]): void;
  signalTypes: PortTypeTable;
  /** Only where the schematic lets ports be dragged. */
  dragMode?: { on: boolean; toggle(): void } | null;
  devices: readonly Device[];
  connections: readonly Connection[];
  impactScope: PortScope | null;
  onRemapPort?(deviceIds: readonly string[], oldPortId: string, newPortId: string): void;
  /** Type scope: the usage of a port over every project (the usage scan). */
  scanTypeUsage?(portId: string): Promise<TypeUsageReport>;
}

interface ImpactState {
  port: Port;
  usage: Pick<ProjectPortUsage, "affectedDeviceIds" | "affectedConnections" | "connectionCount">;
  others: ProjectPortUsage[];
  replacement: string;
}

const POE_LABELS: Record<string, string> = { Passivo: markForTranslation("Passivo") };
const DIRECTION_LABELS: Record<string, string> = { out: markForTranslation("Eroga (verso l’altro capo)"), in: markForTranslation("Assorbe (da questa porta)") };

export function PortListEditor({ ports, onChange, signalTypes, dragMode, devices, connections, impactScope, onRemapPort, scanTypeUsage }: PortListEditorProps) {
  const notice = useNotice();
  const [impact, setImpact] = useState<ImpactState | null>(null);
  const [busy, setBusy] = useState(false);
  // Rows build their selects' options only when reached (LazySelect): a device shows dozens of ports.
  const typeOptions = useMemo(
    () => [...signalTypes].sort((a, b) => a.shortLabel.localeCompare(b.shortLabel)).map((type) => ({ value: type.id, label: type.shortLabel })),
    [signalTypes],
  );
  const sideOptions = PORT_SIDES.map((entry) => ({ value: entry, label: sideWord(entry) }));
  const speedOptions = [{ value: "", label: translate("Velocità —") }, ...PORT_SPEEDS.map((speed) => ({ value: speed, label: speed }))];
  const poeOptions = [
    { value: "", label: translate("PoE —") },
    // i18n-marked: POE_LABELS
    ...POE_CLASSES.map((poe) => ({ value: poe, label: POE_LABELS[poe] ? translate(POE_LABELS[poe]) : poe })),
  ];
  const directionOptions = [
    { value: "", label: translate("Direzione —") },
    // i18n-marked: DIRECTION_LABELS
    ...POE_DIRECTIONS.map((direction) => ({ value: direction, label: translate(DIRECTION_LABELS[direction]!) })),
  ];

  const replace = (index: number, port: Port) => {
    const next = ports.slice();
    next[index] = port;
    onChange(next);
  };
  // The scan is awaited: the removal applies to the list as it is then.
  const latest = useRef(ports);
  useEffect(() => {
    latest.current = ports;
  });
  const removeNow = (portId: string) => onChange(latest.current.filter((port) => port.id !== portId));

  const openImpact = (port: Port, usage: ImpactState["usage"], others: ProjectPortUsage[]) => {
    const choices = replacementPorts(ports, port.id, usage.affectedDeviceIds, connections);
    setImpact({ port, usage, others, replacement: choices[0]?.id ?? "" });
  };

  const remove = async (port: Port) => {
    if (!canRemovePort(ports)) return;
    if (impactScope?.kind === "instance") {
      const found = portRemovalImpact(devices, connections, impactScope, port.id);
      if (found.connectionCount === 0) removeNow(port.id);
      else openImpact(port, found, []);
      return;
    }
    if (impactScope?.kind !== "type" || !scanTypeUsage) {
      await notice(translate("Questa porta non può essere eliminata da qui: non è possibile stabilire quali cavi la usano."), translate("Ho capito"));
      return;
    }
    setBusy(true);
    const outcome = await typePortDeletion(() => scanTypeUsage(port.id)).finally(() => setBusy(false));
    if (outcome.kind === "remove") removeNow(port.id);
    else if (outcome.kind === "message") await notice(outcome.message, translate("Ho capito"));
    else openImpact(port, outcome.open, outcome.others);
  };

  const names = new Map(portDisplayNames(ports).map((entry) => [entry.id, entry.display]));

  return (
    <div className="port-list-editor" data-role="port-list-editor">
      {dragMode && (
        <label className="port-drag-toggle">
          <input type="checkbox" checked={dragMode.on} onChange={dragMode.toggle} /> {translate("Trascina le porte sul blocco")}
        </label>
      )}
      {portGroups(ports).map(({ side, indexes }) =>
        indexes.length === 0 ? null : (
          <section key={side} className="port-group" data-side={side}>
            <header>
              <strong>
                {sideWord(side)} ({indexes.length})
              </strong>
              {indexes.length >= 2 && (
                <button
                  type="button"
                  data-role="port-distribute"
                  title={translate('Distribuisci equidistanti solo le porte sul lato "{0}"', [sideWord(side)])}
                  onClick={() => {
                    const next = distributeSide(ports, side);
                    if (next) onChange(next);
                  }}
                >
                  {translate("⇥⇤ Distribuisci")}
                </button>
              )}
            </header>
            {indexes.map((index) => {
              const port = ports[index]!;
              const connectors = connectorChoices(port.type);
              return (
                <div key={port.id} className="port-row" data-role="port-row" data-port-id={port.id}>
                  <input
                    type="text"
                    value={port.label}
                    placeholder={translate("Nome")}
                    title={translate("Identificativo della porta")}
                    data-role="port-label"
                    onChange={(event) => replace(index, { ...port, label: event.target.value })}
                  />
                  <LazySelect data-role="port-type" value={port.type} options={typeOptions} onChange={(event) => replace(index, changePortType(port, event.target.value))} />
                  <LazySelect
                    data-role="port-side"
                    value={port.side}
                    options={sideOptions}
                    onChange={(event) => onChange(changePortSide(ports, index, event.target.value as PortSide))}
                  />
                  <CommitField
                    role="port-offset"
                    value={formatNumber(Math.round(port.offset * 100) / 100)}
                    step={{ step: 0.01, min: 0, max: 1 }}
                    label={translate("Posizione")}
                    onCommit={(text) => {
                      const offset = commitOffset(text);
                      if (offset !== null && offset !== port.offset) replace(index, { ...port, offset });
                    }}
                  />
                  {portTakesSpeed(port) && (
                    <>
                      <LazySelect
                        data-role="port-speed"
                        value={port.speed ?? ""}
                        options={speedOptions}
                        onChange={(event) => replace(index, setPortMember(port, "speed", event.target.value))}
                      />
                      <LazySelect
                        data-role="port-poe"
                        value={port.poeClass ?? ""}
                        options={poeOptions}
                        onChange={(event) => replace(index, setPortMember(port, "poeClass", event.target.value))}
                      />
                      {portTakesDirection(port) && (
                        <LazySelect
                          data-role="port-poe-direction"
                          value={port.poeDirection ?? ""}
                          options={directionOptions}
                          onChange={(event) => replace(index, setPortMember(port, "poeDirection", event.target.value))}
                        />
                      )}
                    </>
                  )}
                  {connectors.length > 1 && (
                    <LazySelect
                      data-role="port-connector"
                      value={typeof port.connector === "string" ? port.connector : ""}
                      options={[{ value: "", label: translate("Automatico") }, ...connectors.map((choice) => ({ value: choice.id, label: choice.label }))]}
                      onChange={(event) => replace(index, setPortMember(port, "connector", event.target.value))}
                    />
                  )}
                  <button
                    type="button"
                    data-role="port-remove"
                    title={translate("Rimuovi porta")}
                    disabled={!canRemovePort(ports) || busy}
                    onClick={() => void remove(port)}
                  >
                    ✕
                  </button>
                </div>
              );
            })}
          </section>
        ),
      )}
      <button type="button" data-role="port-add" onClick={() => onChange([...ports, newPort(ports)])}>
        {translate("+ Aggiungi porta")}
      </button>
      {impact && (
        <ImpactDialog
          state={impact}
          typeScope={impactScope?.kind === "type"}
          choices={replacementPorts(ports, impact.port.id, impact.usage.affectedDeviceIds, connections).map((port) => ({ id: port.id, name: names.get(port.id) ?? port.id }))}
          onChoose={(replacement) => setImpact({ ...impact, replacement })}
          onCancel={() => setImpact(null)}
          onReplace={() => {
            onRemapPort?.(impact.usage.affectedDeviceIds, impact.port.id, impact.replacement);
            removeNow(impact.port.id);
            setImpact(null);
          }}
          onRemoveAnyway={() => {
            removeNow(impact.port.id);
            setImpact(null);
          }}
        />
      )}
    </div>
  );
}

function ImpactDialog({
  state,
  typeScope,
  choices,
  onChoose,
  onCancel,
  onReplace,
  onRemoveAnyway,
}: {
  state: ImpactState;
  typeScope: boolean;
  choices: { id: string; name: string }[];
  onChoose(id: string): void;
  onCancel(): void;
  onReplace(): void;
  onRemoveAnyway(): void;
}) {
  const count = state.usage.connectionCount;
  const devices = state.usage.affectedDeviceIds.length;
  const [before, after] = translatePlural(count, "La porta {0} è usata da {n} cavo", "La porta {0} è usata da {n} cavi").split("{0}");
  return (
    <div className="port-impact-backdrop">
      <div className="port-impact-dialog" role="dialog" aria-modal="true" data-role="port-impact-dialog">
        <p>
          {before}
          <strong>{state.port.label}</strong>
          {after}{" "}
          {typeScope
            ? translatePlural(
                devices,
                "— su {n} dispositivo che usa questo tipo (senza porte personalizzate).",
                "— su {n} dispositivi che condividono questo tipo (nessuno con porte personalizzate).",
              )
            : "."}
        </p>
        <ul>
          {state.usage.affectedConnections.map((connection) => (
            <li key={connection.connectionId}>{connection.code}</li>
          ))}
        </ul>
        {state.others.length > 0 && (
          <p>{translate("Altri progetti usano questa porta: {0}. La sostituzione qui sotto vale solo per il progetto aperto.", [projectUsageList(state.others)])}</p>
        )}
        <p>
          {translate(
            "Eliminarla comunque lascia questi cavi con un'estremità senza porta (\"PORTA MANCANTE\"). Per tenerli collegati, sostituiscila con un'altra porta di questo stesso elenco prima di eliminarla.",
          )}
        </p>
        {choices.length > 0 && (
          <div className="port-impact-replace">
            <label>
              {translate("Sostituisci con...")}{" "}
              <select data-role="port-replacement" value={state.replacement} onChange={(event) => onChoose(event.target.value)}>
                {choices.map((choice) => (
                  <option key={choice.id} value={choice.id}>
                    {choice.name}
                  </option>
                ))}
              </select>
            </label>
            <button type="button" data-role="port-replace-remove" disabled={state.replacement === ""} onClick={onReplace}>
              {translate("Sostituisci e rimuovi")}
            </button>
          </div>
        )}
        <div className="port-impact-actions">
          <button type="button" onClick={onCancel}>
            {translate("Annulla")}
          </button>
          <button type="button" data-role="port-remove-anyway" onClick={onRemoveAnyway}>
            {translate("Elimina comunque")}
          </button>
        </div>
      </div>
    </div>
  );
}
