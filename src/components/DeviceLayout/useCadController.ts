// The CAD controller of the active drawing for the page and its canvas: the project's devices and
// selection, the layout stores, the settings remembered on this device, the view's own selection
// of plan items and the page's clipboard. Made again on every change; items of unchanged records
// are kept.
import { useCallback, useMemo, useState } from "react";
import type { Drawing } from "../../drawing/types";
import { createCadController, type CadController } from "../../planModel/controller";
import type { CadClipboard } from "../../planModel/commands";
import { createPlanItemCache } from "../../planModel/items";
import { readCadSettings, writeCadSettings, type CadSettings } from "../../planModel/settings";
import { useProject } from "../../provider/ProjectProvider";
import { useCableRoutes, useDimensions, useJunctions, useLayoutFloors, useLayoutZones, useRacks } from "../../stores/hooks";

/** The settings, read once when the page is shown and written on every change. */
export function useCadSettings(): [CadSettings, (settings: CadSettings) => void] {
  const [settings, setSettings] = useState(() => readCadSettings());
  const update = useCallback((next: CadSettings) => setSettings(writeCadSettings(next)), []);
  return [settings, update];
}

/** One clipboard per page, shared by all its drawings, for as long as the page is shown. */
export function useCadClipboard(): [CadClipboard | null, (clipboard: CadClipboard) => void] {
  return useState<CadClipboard | null>(null);
}

export interface CadControllerOptions {
  drawing: Drawing | null;
  viewScale: number;
  clipboard: CadClipboard | null;
  setClipboard(clipboard: CadClipboard): void;
}

export function useCadController({ drawing, viewScale, clipboard, setClipboard }: CadControllerOptions): CadController | null {
  const project = useProject();
  const racks = useRacks();
  const zones = useLayoutZones();
  const floors = useLayoutFloors();
  const routes = useCableRoutes();
  const junctions = useJunctions();
  const dimensions = useDimensions();
  const [settings, setSettings] = useCadSettings();
  const [selection, setSelection] = useState<string[]>([]);
  const [cache] = useState(createPlanItemCache);
  const { devices, selection: viewSelection } = project;
  const selectedDeviceId = viewSelection?.kind === "device" ? viewSelection.id : null;
  const { applyCadTransaction, select } = project;
  return useMemo(
    () =>
      drawing
        ? createCadController({
            records: { drawing, devices, racks, zones, floors, routes, junctions, dimensions },
            cache,
            selection,
            setSelection,
            selectedDeviceId,
            settings,
            setSettings,
            viewScale,
            clipboard,
            setClipboard,
            api: { applyCadTransaction, select },
          })
        : null,
    [drawing, devices, racks, zones, floors, routes, junctions, dimensions, cache, selection, selectedDeviceId, settings, setSettings, viewScale, clipboard, setClipboard, applyCadTransaction, select],
  );
}
