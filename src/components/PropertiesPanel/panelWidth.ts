// The properties panel's width: kept in local storage, limited to 280..560 pixels, 320 at first;
// its handle is on the panel's inner (left) edge.
import { createPanelWidth } from "../panelWidth";

export const PROPERTIES_WIDTH_KEY = "av-schematic-properties-width";
export const MIN_PROPERTIES_WIDTH = 280;
export const MAX_PROPERTIES_WIDTH = 560;
export const DEFAULT_PROPERTIES_WIDTH = 320;

export const propertiesWidth = createPanelWidth({
  key: PROPERTIES_WIDTH_KEY,
  min: MIN_PROPERTIES_WIDTH,
  max: MAX_PROPERTIES_WIDTH,
  fallback: DEFAULT_PROPERTIES_WIDTH,
  handle: "start",
});

export const clampPropertiesWidth = propertiesWidth.clamp;
export const readPropertiesWidth = propertiesWidth.read;
export const storePropertiesWidth = propertiesWidth.store;
export const draggedPropertiesWidth = propertiesWidth.dragged;
