// What each button of the command rail shows: whether it is there, enabled or pressed, and its
// title, from the selection and the modes. The component only draws this.
import { translate } from "../../i18n";
import type { Connection } from "../../model/records";

export type RailKey = "multiSelect" | "pan" | "clickConnect" | "editCables" | "segmentChange" | "orthogonalize" | "arrange" | "rotate" | "delete";

export interface RailButton {
  key: RailKey;
  icon: string;
  title: string;
  enabled: boolean;
  /** A mode switch's state; undefined for a command. */
  pressed?: boolean;
  badge?: string;
}

export interface RailInput {
  modes: { multiSelectMode: boolean; panMode: boolean; clickConnectMode: boolean; editMode: boolean; boundaryPickMode: boolean };
  selectedDeviceIds: readonly string[];
  /** The one selected device as placed in view (undefined when none, or not in view). */
  device?: { rotation: number; guest: boolean };
  /** The zone of a one-zone view, by its label (a guest rotates only there). */
  zoneLabel: string | null;
  /** The selected cable, with whether it has a hand-made route in this view. */
  cable?: { connection: Pick<Connection, "spare">; manualInView: boolean };
}

const angle = (rotation: number) => ((Math.round(rotation) % 360) + 360) % 360;

export function railButtons({ modes, selectedDeviceIds, device, zoneLabel, cable }: RailInput): RailButton[] {
  const count = selectedDeviceIds.length;
  const single = count < 2 && device !== undefined;
  const buttons: RailButton[] = [
    {
      key: "multiSelect",
      icon: "⬚",
      title: modes.multiSelectMode ? translate("Disattiva selezione multipla") : translate("Selezione multipla — tocca per selezionare più dispositivi, trascina per un riquadro"),
      enabled: true,
      pressed: modes.multiSelectMode,
    },
    { key: "pan", icon: "✋", title: translate("Pan — trascinamento sullo sfondo sposta la vista invece di selezionare"), enabled: true, pressed: modes.panMode },
    { key: "clickConnect", icon: "⚡", title: translate("Clic per collegare — tocca una porta poi un’altra per creare un cavo"), enabled: true, pressed: modes.clickConnectMode },
    { key: "editCables", icon: "✎", title: translate("Modifica cavi — trascina, aggiungi o rimuovi i punti di un cavo selezionato"), enabled: true, pressed: modes.editMode },
  ];
  if (cable && cable.connection.spare !== true) {
    buttons.push({ key: "segmentChange", icon: "⊣", title: translate("Aggiungi cambio tratto — clicca un punto sul cavo selezionato"), enabled: true, pressed: modes.boundaryPickMode });
  }
  if (cable?.manualInView) {
    buttons.push({ key: "orthogonalize", icon: "⌐", title: translate("Ortogonalizza percorso — raddrizza il cavo selezionato in soli tratti orizzontali/verticali"), enabled: true });
  }
  buttons.push({
    key: "arrange",
    icon: "⇹",
    title: translate("Allinea, distribuisci, specchia"),
    enabled: count >= 2,
    ...(count >= 2 ? { badge: String(count) } : {}),
  });
  let rotateTitle = translate("Ruota 90° — seleziona un dispositivo");
  if (single && device.guest && zoneLabel !== null) rotateTitle = translate('Ruota 90° — solo per la vista "{0}" ({1}°)', [zoneLabel, angle(device.rotation)]);
  else if (single) rotateTitle = translate("Ruota 90° ({0}°)", [angle(device.rotation)]);
  buttons.push({ key: "rotate", icon: "⟳", title: rotateTitle, enabled: single });
  const deleteTitle = count >= 2 ? translate("Elimina {n} dispositivi", { n: count }) : cable ? translate("Elimina cavo") : translate("Elimina dispositivo");
  buttons.push({ key: "delete", icon: "🗑", title: deleteTitle, enabled: count >= 2 || device !== undefined || cable !== undefined });
  return buttons;
}
