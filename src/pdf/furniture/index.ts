// The PDF furniture's public surface.
export * from "./draw";
export * from "./displayList";
export * from "./titleBlock";
export * from "./frame";
export * from "./legend";
export * from "./table";
export * from "./cover";
export * from "./indexPages";
export * from "./coverIndex";
export * from "./tiles";
export * from "./fonts";
