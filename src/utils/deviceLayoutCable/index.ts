// Cable pins, floors, shared routes, estimated lengths, visibility and automatic routes on the
// floor plan: one module for the layout view, the cable schedule and the exports.
export * from "./autoRoute";
export * from "./estimate";
export * from "./pins";
export * from "./planSize";
export * from "./visibility";
