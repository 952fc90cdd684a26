// The sheet planner's public surface.
export * from "./types";
export * from "./papers";
export * from "./geometry";
export * from "./legendStrip";
export * from "./scales";
export * from "./planner";
export * from "./continuation";
export * from "./fit";
