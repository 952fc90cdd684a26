// "Sostituisci prodotto": pick the new product, map every used port, confirm differences, choose
// per override group, see the effect, then replace in one action. Keyboard focus stays inside.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { translate } from "../../i18n";
import { getDeviceType } from "../../library/deviceLibrary";
import { productText, searchProducts } from "../../library/productSearch";
import type { Device } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { useRacks } from "../../stores/hooks";
import { knownLibraryTypes } from "../../utils/kits";
import { LazySelect } from "../LazySelect";
import { planReplacement, type ReplacementRequest, type ReplacementState } from "../../utils/typeReplacement";
import {
  blockerMessage,
  canReplace,
  choicesForPicked,
  NO_CHOICES,
  overrideGroupLabel,
  refusalMessage,
  replacementIntro,
  requestOf,
  rowConfirmText,
  rowTitle,
  rowUses,
  summaryText,
  withDestination,
  withToggled,
  type ReplacementChoices,
} from "./replacementTexts";

export interface ReplaceProductDialogProps {
  device: Device;
  close(): void;
  replaced(): void;
}

const FOCUSABLE = "button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex='-1'])";

export function ReplaceProductDialog({ device, close, replaced }: ReplaceProductDialogProps) {
  const project = useProject();
  const racks = useRacks();
  const dialog = useRef<HTMLDivElement>(null);
  const [fromTypeId] = useState(device.typeId);
  const [search, setSearch] = useState("");
  const [choices, setChoices] = useState<ReplacementChoices>(NO_CHOICES);
  const [error, setError] = useState<string | null>(null);

  const state: ReplacementState = {
    devices: project.devices,
    connections: project.connections,
    networkInterfaces: project.networkInterfaces,
    switchPorts: project.switchPorts,
    detachedCables: project.detachedCables,
    rackAccessories: project.rackAccessories,
  };
  const planOf = (request: ReplacementRequest) => planReplacement(state, request, { racks });
  const request = requestOf(device.id, fromTypeId, choices);
  const plan = request ? planOf(request) : null;
  const candidates = useMemo(() => knownLibraryTypes().filter((type) => type.id !== fromTypeId), [fromTypeId]);
  const found = useMemo(() => searchProducts(candidates, search), [candidates, search]);
  const newType = choices.newTypeId ? getDeviceType(choices.newTypeId) : null;
  // Every row offers the new product's ports; a row builds them when reached (a switch has dozens).
  const destinations = [{ value: "", label: translate("Scegli…") }, ...(newType?.ports ?? []).map((port) => ({ value: port.id, label: `${port.label} (${port.id})` }))];
  const interfaces = project.networkInterfaces.flatMap((entry) =>
    entry.deviceId === device.id && typeof entry.portId === "string" && entry.portId !== "" && typeof entry.id === "string"
      ? [{ id: entry.id, portId: entry.portId, name: typeof entry.name === "string" && entry.name !== "" ? entry.name : translate("interfaccia") }]
      : [],
  );

  // Focus moves in on opening and goes back where it was on closing.
  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    dialog.current?.querySelector<HTMLElement>("input")?.focus();
    const element = dialog.current;
    // The canvas listens on the window: Delete and Backspace typed here never reach it.
    const keep = (event: globalThis.KeyboardEvent) => {
      if (event.key === "Delete" || event.key === "Backspace") event.stopPropagation();
    };
    element?.addEventListener("keydown", keep);
    return () => {
      element?.removeEventListener("keydown", keep);
      before?.focus();
    };
  }, []);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === "Escape") {
      event.preventDefault();
      close();
      return;
    }
    if (event.key !== "Tab" || !dialog.current) return;
    const focusable = [...dialog.current.querySelectorAll<HTMLElement>(FOCUSABLE)];
    if (focusable.length === 0) return;
    const first = focusable[0]!;
    const last = focusable[focusable.length - 1]!;
    if (event.shiftKey && document.activeElement === first) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && document.activeElement === last) {
      event.preventDefault();
      first.focus();
    }
  };

  const pick = (typeId: string) => {
    setChoices(choicesForPicked(typeId, planOf, device.id, fromTypeId));
    setError(null);
  };
  const submit = () => {
    if (!request) return;
    const verdict = project.replaceDeviceType(request);
    if (verdict.ok) replaced();
    else setError(refusalMessage(verdict.reason));
  };

  const summary = plan?.ok && plan.summary ? summaryText(plan.summary) : null;
  return (
    <div className="dialog-backdrop">
      <div ref={dialog} className="dialog replace-product-dialog" role="dialog" aria-modal="true" aria-label={translate("Sostituisci prodotto")} data-role="replace-dialog" onKeyDown={onKeyDown}>
        <h3>{translate("Sostituisci prodotto")}</h3>
        <p>{replacementIntro(device, getDeviceType(fromTypeId))}</p>
        <label className="device-field">
          <span>{translate("Nuovo prodotto")}</span>
          <input type="search" data-role="replace-search" placeholder={translate("Cerca per nome, marca, modello o codice")} value={search} onChange={(event) => setSearch(event.target.value)} />
        </label>
        {found.message && <p className="device-note">{found.message}</p>}
        {found.products.length > 0 && (
          <ul className="replace-results" data-role="replace-results">
            {found.products.map((type) => (
              <li key={type.id}>
                <button type="button" aria-pressed={choices.newTypeId === type.id} data-type={type.id} onClick={() => pick(type.id)}>
                  {productText(type)}
                </button>
              </li>
            ))}
          </ul>
        )}
        {newType && plan && (
          <div className="replace-plan" data-role="replace-plan">
            <p>
              <strong>{translate("Nuovo prodotto: {0}", [productText(newType)])}</strong>
            </p>
            {plan.refusal && <p className="warn">{refusalMessage(plan.refusal)}</p>}
            {!plan.refusal && (
              <>
                <p className="device-subtitle">{translate("Porte in uso")}</p>
                {plan.rows.length === 0 && <p className="device-note">{translate("Nessuna porta in uso da spostare.")}</p>}
                {plan.rows.map((row) => {
                  const confirmText = rowConfirmText(row);
                  return (
                    <div key={row.oldPortId} className="replace-row" data-role="replace-row" data-port={row.oldPortId} data-target={row.target ?? ""}>
                      <span>{rowTitle(row)}</span> →{" "}
                      <LazySelect
                        aria-label={translate("Destinazione della porta {0}", [row.oldLabel])}
                        value={choices.portMap[row.oldPortId] ?? ""}
                        options={destinations}
                        onChange={(event) => setChoices(withDestination(choices, row.oldPortId, event.target.value))}
                      />
                      <small> {rowUses(row)}</small>
                      {confirmText && (
                        <label className="device-check">
                          <input
                            type="checkbox"
                            data-role="replace-confirm"
                            checked={choices.confirmedPorts.includes(row.oldPortId)}
                            onChange={(event) => setChoices({ ...choices, confirmedPorts: withToggled(choices.confirmedPorts, row.oldPortId, event.target.checked) })}
                          />
                          {confirmText}
                        </label>
                      )}
                    </div>
                  );
                })}
                {interfaces.length > 0 && (
                  <>
                    <p className="device-subtitle">{translate("Interfacce di rete")}</p>
                    {interfaces.map((entry) => (
                      <label key={entry.id} className="device-check">
                        <input
                          type="checkbox"
                          checked={choices.detachInterfaces.includes(entry.id)}
                          onChange={(event) => setChoices({ ...choices, detachInterfaces: withToggled(choices.detachInterfaces, entry.id, event.target.checked) })}
                        />
                        {translate("Scollega {0} dalla porta {1} (resta nel progetto)", [entry.name, entry.portId])}
                      </label>
                    ))}
                  </>
                )}
                {plan.overrideGroups.length > 0 && (
                  <>
                    <p className="device-subtitle">{translate("Personalizzazioni di questo dispositivo")}</p>
                    {plan.overrideGroups.map(({ group }) => (
                      <label key={group} className="device-field">
                        <span>{overrideGroupLabel(group)}</span>
                        <select value={choices.overrides[group] ?? ""} onChange={(event) => setChoices({ ...choices, overrides: { ...choices.overrides, [group]: event.target.value } })}>
                          <option value="">{translate("Scegli…")}</option>
                          <option value="keep">{translate("Mantieni i valori attuali")}</option>
                          <option value="reset">{translate("Usa i valori del nuovo prodotto")}</option>
                        </select>
                      </label>
                    ))}
                  </>
                )}
                {plan.blockers.length > 0 && (
                  <ul className="warn" data-role="replace-blockers">
                    {plan.blockers.map((blocker, index) => (
                      <li key={`${blocker.code}-${index}`}>{blockerMessage(blocker, plan.rows)}</li>
                    ))}
                  </ul>
                )}
                {summary && (
                  <div data-role="replace-summary">
                    <p>{summary.line}</p>
                    {summary.poe.map((line) => (
                      <p key={line.text} className={line.over ? "warn" : undefined}>
                        {line.text}
                      </p>
                    ))}
                  </div>
                )}
              </>
            )}
          </div>
        )}
        {error && <p className="danger">{error}</p>}
        <div className="dialog-actions">
          <button type="button" onClick={close}>
            {translate("Annulla")}
          </button>
          <button type="button" className="primary" data-role="replace-submit" disabled={!canReplace(plan, project.canEdit)} onClick={submit}>
            {translate("Sostituisci")}
          </button>
        </div>
      </div>
    </div>
  );
}
