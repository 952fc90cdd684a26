// The VLAN editor: each VLAN's colour, name and number saved on every change, deleting one in use
// after a question, and the add row with its defaults and the colour offered next.
import { useState } from "react";
import { translate } from "../../i18n";
import type { Vlan } from "../../model/catalogRecords";
import { useProject } from "../../provider/ProjectProvider";
import { useVlanList } from "../../stores/hooks";
import { deleteVlan, upsertVlan } from "../../stores/vlanStore";
import { newVlanFields, newVlanId, nextVlanColor, vlanDeleteQuestion } from "../../utils/ioMapping";
import { vlanUsage } from "../../utils/network/addressing";
import { useConfirm } from "../ConfirmProvider";

export function VlanTypesPanel({ canEdit }: { canEdit: boolean }) {
  const project = useProject();
  const vlans = useVlanList();
  const confirm = useConfirm();
  const [draft, setDraft] = useState({ color: "", id: "", name: "" });
  const color = draft.color || nextVlanColor(vlans.length);

  const add = () => {
    if (!canEdit) return;
    const fields = newVlanFields(vlans, draft.id, draft.name, (number) => translate("VLAN {0}", [String(number)]));
    if (!fields) return;
    upsertVlan(newVlanId(), { ...fields, color });
    setDraft({ color: "", id: "", name: "" });
  };

  const remove = async (vlan: Vlan) => {
    if (!canEdit) return;
    const usage = vlanUsage(vlan.id, project);
    const question = vlanDeleteQuestion(vlan, { subnets: usage.subnets.length, interfaces: usage.interfaces.length, switchPorts: usage.switchPorts.length });
    if (question && !(await confirm(question, { confirmLabel: translate("Elimina") }))) return;
    if (!project.canEdit) return;
    deleteVlan(vlan.id, project.unassignVlan);
  };

  const edit = (vlan: Vlan, patch: Partial<Vlan>) => {
    if (canEdit) upsertVlan(vlan.id, patch);
  };

  return (
    <div className="io-vlans" data-role="io-vlan-editor">
      <p className="muted">{translate("Definisci qui le VLAN selezionabili sulle porte degli switch nella vista VLAN.")}</p>
      <ul className="io-list">
        {vlans.map((vlan) => (
          <li key={vlan.id} className="io-vlan-row" data-role="io-vlan" data-vlan-id={vlan.id}>
            <input type="color" value={vlan.color} disabled={!canEdit} aria-label={translate("Colore")} onChange={(event) => edit(vlan, { color: event.target.value })} />
            <input value={vlan.name} disabled={!canEdit} aria-label={translate("Nome")} onChange={(event) => edit(vlan, { name: event.target.value })} />
            <input
              type="number"
              min={0}
              value={vlan.number}
              disabled={!canEdit}
              aria-label="ID"
              onChange={(event) => {
                const number = Number(event.target.value);
                if (Number.isInteger(number) && number >= 0) edit(vlan, { number });
              }}
            />
            <button type="button" disabled={!canEdit} title={translate("Elimina")} onClick={() => void remove(vlan)}>
              ✕
            </button>
          </li>
        ))}
      </ul>
      <div className="io-vlan-row" data-role="io-vlan-add">
        <input type="color" value={color} disabled={!canEdit} aria-label={translate("Colore")} onChange={(event) => setDraft({ ...draft, color: event.target.value })} />
        <input type="number" min={0} value={draft.id} disabled={!canEdit} placeholder="ID" aria-label="ID" onChange={(event) => setDraft({ ...draft, id: event.target.value })} />
        <input
          value={draft.name}
          disabled={!canEdit}
          placeholder={translate("Nome nuova VLAN (es. Voce, Ospiti...)")}
          data-role="io-vlan-name"
          onChange={(event) => setDraft({ ...draft, name: event.target.value })}
          onKeyDown={(event) => {
            if (event.key === "Enter") add();
          }}
        />
        <button type="button" data-role="io-vlan-add-button" disabled={!canEdit || (draft.id.trim() === "" && draft.name.trim() === "")} onClick={add}>
          {translate("+ Aggiungi")}
        </button>
      </div>
    </div>
  );
}
