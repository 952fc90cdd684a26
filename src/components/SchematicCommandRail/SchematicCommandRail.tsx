// The vertical command rail of the schematic: the mode switches, the segment change and
// orthogonalize for the selected cable, align / distribute / mirror, rotate and delete. The canvas
// mounts it and hands it what it draws (placements, the selected cable's route); every change goes
// through the project API as one step.
import { useState } from "react";
import { translate } from "../../i18n";
import type { Connection } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import type { CableRoute } from "../../router/types";
import { arrangeAvailable, arrangeMoves, type ArrangeCommand } from "../../schematic/arrange";
import { orthogonalizedChange } from "../../schematic/orthogonalize";
import type { PlacedDevice } from "../../schematic/view";
import { useZones } from "../../stores/hooks";
import { resolveZoneKey } from "../../utils/zones";
import { railButtons, type RailButton, type RailKey } from "./railState";
import "./commandRail.css";

export interface SchematicCommandRailProps {
  /** The devices in view at their positions there. */
  inView: readonly PlacedDevice[];
  /** The zone of a one-zone view, else null. */
  oneZone: string | null;
  sizeOf(entry: PlacedDevice): { width: number; height: number };
  /** The selected cable as the canvas draws it. */
  selectedRoute: CableRoute | undefined;
  /** The zone whose own route a cable shows in this view (null: its own manual points). */
  routeZoneOf(connection: Connection): string | null;
  /** The canvas keys' deletion of the selection. */
  removeSelection(): boolean;
  /** A popover opening closes the print-area panel. */
  onPopoverOpen?(): void;
}

interface ArrangeEntry {
  command: ArrangeCommand;
  label: string;
}

function arrangeEntries(): ArrangeEntry[] {
  return [
    { command: { kind: "align", mode: "left" }, label: translate("Allinea a sinistra") },
    { command: { kind: "align", mode: "centerX" }, label: translate("Allinea al centro orizzontale") },
    { command: { kind: "align", mode: "right" }, label: translate("Allinea a destra") },
    { command: { kind: "align", mode: "top" }, label: translate("Allinea in alto") },
    { command: { kind: "align", mode: "centerY" }, label: translate("Allinea al centro verticale") },
    { command: { kind: "align", mode: "bottom" }, label: translate("Allinea in basso") },
    { command: { kind: "distribute", axis: "x" }, label: translate("Distribuisci orizzontalmente") },
    { command: { kind: "distribute", axis: "y" }, label: translate("Distribuisci verticalmente") },
    { command: { kind: "mirror", axis: "x" }, label: translate("Specchia orizzontalmente (posizione X ribaltata)") },
    { command: { kind: "mirror", axis: "y" }, label: translate("Specchia verticalmente (posizione Y ribaltata)") },
  ];
}

export function SchematicCommandRail({ inView, oneZone, sizeOf, selectedRoute, routeZoneOf, removeSelection, onPopoverOpen }: SchematicCommandRailProps) {
  const project = useProject();
  const zones = useZones();
  const [arrangeOpen, setArrangeOpen] = useState(false);
  const selectedId = project.selection?.kind === "device" ? project.selection.id : null;
  const entry = selectedId ? inView.find((candidate) => candidate.device.id === selectedId) : undefined;
  const manual = selectedRoute?.connection.manualPoints;
  const selected = inView.filter((candidate) => project.selectedDeviceIds.includes(candidate.device.id));
  const buttons = railButtons({
    modes: project,
    selectedDeviceIds: project.selectedDeviceIds,
    ...(entry ? { device: { rotation: entry.placed.rotation ?? 0, guest: entry.guest } } : {}),
    zoneLabel: oneZone === null ? null : resolveZoneKey(oneZone, zones).label,
    ...(project.selection?.kind === "connection" && selectedRoute ? { cable: { connection: selectedRoute.connection, manualInView: Array.isArray(manual) && manual.length >= 2 } } : {}),
  });
  const count = selected.length;

  const press = (key: RailKey) => {
    switch (key) {
      case "multiSelect":
        return project.setMultiSelectMode(!project.multiSelectMode);
      case "pan":
        return project.setPanMode(!project.panMode);
      case "clickConnect":
        return project.setClickConnectMode(!project.clickConnectMode);
      case "editCables":
        return project.setEditMode(!project.editMode);
      case "segmentChange":
        return project.setBoundaryPickMode(!project.boundaryPickMode);
      case "orthogonalize": {
        if (!selectedRoute) return;
        const next = orthogonalizedChange(selectedRoute.points);
        if (next) project.setManualPoints(selectedRoute.connection.id, next, routeZoneOf(selectedRoute.connection));
        return;
      }
      case "arrange":
        if (!arrangeOpen) onPopoverOpen?.();
        return setArrangeOpen(!arrangeOpen);
      case "rotate":
        if (entry) project.rotateDevice(entry.device.id, entry.guest ? oneZone : null);
        return;
      case "delete":
        removeSelection();
        return;
    }
  };

  const arrange = (command: ArrangeCommand) => {
    const moves = arrangeMoves(command, { selected, sizeOf, oneZone });
    if (moves.length > 0) project.updateDevicePositionsBatch(moves);
    setArrangeOpen(false);
  };

  return (
    <CommandRailView buttons={buttons} onPress={press}>
      {arrangeOpen && count >= 2 && (
        <div className="command-rail-popover" role="menu" data-role="arrange-popover">
          {arrangeEntries().map(({ command, label }) => {
            const available = arrangeAvailable(command, count);
            return (
              <button key={label} type="button" role="menuitem" disabled={!available} onClick={() => arrange(command)}>
                {label}
                {!available && ` ${translate("(servono 3+)")}`}
              </button>
            );
          })}
        </div>
      )}
    </CommandRailView>
  );
}

/** The rail's buttons as the state says. */
export function CommandRailView({ buttons, onPress, children }: { buttons: readonly RailButton[]; onPress(key: RailKey): void; children?: React.ReactNode }) {
  return (
    <div className="command-rail" role="toolbar" aria-orientation="vertical" data-role="command-rail">
      {buttons.map((button) => (
        <button
          key={button.key}
          type="button"
          className="command-rail-button"
          data-command={button.key}
          title={button.title}
          aria-label={button.title}
          aria-pressed={button.pressed}
          disabled={!button.enabled}
          onClick={() => onPress(button.key)}
        >
          {button.icon}
          {button.badge !== undefined && <span className="command-rail-badge">{button.badge}</span>}
        </button>
      ))}
      {children}
    </div>
  );
}
