// Deleting devices from the views: ask before deleting what a collaborator is editing, and keep kit
// members from disappearing one by one without the user choosing what happens to their kit.
import { translate, translatePlural } from "../i18n";
import { getLiveDeviceType } from "../library/deviceLibrary";
import type { Device, KitInstance } from "../model/records";
import type { ProjectAction } from "./actions";
import type { ProjectState } from "./state";

export interface ConfirmOptions {
  confirmLabel?: string;
  cancelLabel?: string;
  extraLabel?: string;
  extraValue?: string;
}

export interface RemovalDeps {
  state(): ProjectState;
  dispatch(action: ProjectAction): unknown;
  /** The confirmation dialog: true for confirm, false for cancel, the extra value for the third button. */
  confirm(message: string, options?: ConfirmOptions): Promise<boolean | string>;
  /** A message with one button. */
  notice(message: string, buttonLabel: string): Promise<void>;
  isBeingEditedRemotely(target: { type: "device"; id: string }): boolean;
}

export type BulkRemoval = { ok: true } | { ok: false; reason: "cancelled" } | { ok: false; reason: "kit-blocked"; kitBlockers: Device[] };

const COMPONENT_ONLY = "component";

function editedElsewhereQuestion(): string {
  return translate("Un collaboratore sta modificando questo oggetto in questo momento. Eliminarlo comunque?");
}

function kitOf(state: ProjectState, device: Device): KitInstance | undefined {
  return typeof device.kitInstanceId === "string" ? state.kitInstances.find((kit) => kit.id === device.kitInstanceId) : undefined;
}

function kitName(kit: KitInstance): string {
  const product = getLiveDeviceType(kit.productTypeId);
  return product?.name || translate("Kit {0}", [kit.id]);
}

/** Removes one device; a kit member asks whether only it or its whole kit goes. */
export async function removeDeviceWithConfirm(id: string, deps: RemovalDeps): Promise<void> {
  if (deps.isBeingEditedRemotely({ type: "device", id }) && (await deps.confirm(editedElsewhereQuestion())) !== true) return;
  const state = deps.state();
  const device = state.devices.find((entry) => entry.id === id);
  if (!device) return;
  const kit = kitOf(state, device);
  if (!kit) {
    deps.dispatch({ type: "REMOVE_DEVICE", id });
    return;
  }
  const role = typeof device.kitRole === "string" && device.kitRole !== "" ? device.kitRole : "?";
  const answer = await deps.confirm(translate('Questo dispositivo fa parte del kit "{0}" — ruolo {1}.', [kitName(kit), role]), {
    cancelLabel: translate("Annulla"),
    extraLabel: translate("Elimina solo questo componente"),
    extraValue: COMPONENT_ONLY,
    confirmLabel: translate("Elimina tutto il kit"),
  });
  if (answer === COMPONENT_ONLY) {
    deps.dispatch({ type: "REMOVE_KIT_COMPONENT", kitInstanceId: kit.id, deviceId: id });
  } else if (answer === true) {
    const present = new Set(deps.state().devices.map((entry) => entry.id));
    const deviceIds = kit.components.map((component) => component.deviceId).filter((deviceId): deviceId is string => deviceId !== null && present.has(deviceId));
    deps.dispatch({ type: "REMOVE_KIT_INSTANCE", kitInstanceId: kit.id, deviceIds });
  }
}

/** Removes several devices at once, unless the user declines or kit members are among them. */
export async function removeDevicesWithConfirm(ids: readonly string[], deps: RemovalDeps): Promise<BulkRemoval> {
  const edited = ids.filter((id) => deps.isBeingEditedRemotely({ type: "device", id }));
  if (edited.length > 0) {
    const question =
      edited.length === 1
        ? editedElsewhereQuestion()
        : translatePlural(
            edited.length,
            "{n} dispositivo selezionato è modificato da un altro utente in questo momento. Eliminarlo comunque?",
            "{n} dispositivi selezionati sono modificati da un altro utente in questo momento. Eliminarli comunque?",
          );
    if ((await deps.confirm(question)) !== true) return { ok: false, reason: "cancelled" };
  }
  const state = deps.state();
  const wanted = new Set(ids);
  const kitBlockers = state.devices.filter((device) => wanted.has(device.id) && kitOf(state, device) !== undefined);
  if (kitBlockers.length > 0) {
    const members =
      kitBlockers.length === 1
        ? translate("un dispositivo che fa parte di un kit")
        : translatePlural(kitBlockers.length, "{n} dispositivo che fa parte di un kit", "{n} dispositivi che fanno parte di un kit");
    const names = kitBlockers.map((device) => device.label || device.id).join(", ");
    await deps.notice(
      translate("La selezione include {0} ({1}). Elimina i componenti del kit singolarmente, oppure deseleziona prima di eliminare in blocco.", [members, names]),
      translate("Ho capito"),
    );
    return { ok: false, reason: "kit-blocked", kitBlockers };
  }
  deps.dispatch({ type: "REMOVE_DEVICES_BULK", deviceIds: [...ids] });
  return { ok: true };
}
