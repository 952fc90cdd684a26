// The field view's screens as routes, and the stack of them the workspace keeps: never empty, home
// at the bottom, as long as the project stays open.

/** Screens that show one object; their route needs its id (a zone screen's id is a zone row key). */
export const OBJECT_SCREENS = ["device", "connection", "rack", "zone", "issue", "subnet", "vlan"] as const;
/** Screens without an object. */
export const LIST_SCREENS = ["home", "zones", "devices", "racks", "search", "issues", "network", "history"] as const;

export type ObjectScreen = (typeof OBJECT_SCREENS)[number];
export type ListScreen = (typeof LIST_SCREENS)[number];

export type FieldRoute = { screen: ObjectScreen; id: string } | { screen: ListScreen; id?: undefined };

export const HOME_ROUTE: FieldRoute = Object.freeze({ screen: "home" });

const isObjectScreen = (screen: unknown): screen is ObjectScreen => (OBJECT_SCREENS as readonly unknown[]).includes(screen);
const isListScreen = (screen: unknown): screen is ListScreen => (LIST_SCREENS as readonly unknown[]).includes(screen);

/**
 * The route as the stack keeps it ({screen, id} for an object screen, {screen} for a list), or
 * null when it is not one: an object screen without a non-empty text id, an unknown screen.
 */
export function fieldRouteOf(value: unknown): FieldRoute | null {
  if (typeof value !== "object" || value === null) return null;
  const { screen, id } = value as { screen?: unknown; id?: unknown };
  if (isObjectScreen(screen)) return typeof id === "string" && id !== "" ? { screen, id } : null;
  if (isListScreen(screen)) return screen === "home" ? HOME_ROUTE : { screen };
  return null;
}

export function isFieldRoute(value: unknown): value is FieldRoute {
  return fieldRouteOf(value) !== null;
}

/** "type:id" for an object screen, else the screen's name: a new key is a new screen. */
export function routeKey(route: FieldRoute): string {
  return route.id === undefined ? route.screen : `${route.screen}:${route.id}`;
}

export type NavigateKind = "push" | "replace" | "back" | "home" | "open";

export type FieldStack = readonly FieldRoute[];

export const HOME_STACK: FieldStack = Object.freeze([HOME_ROUTE]);

/**
 * The stack after one navigation. The same stack comes back when nothing changes (an invalid
 * route, a push of the route already on top, back at home), so callers can skip a render.
 */
export function navigateStack(stack: FieldStack, kind: NavigateKind, target?: unknown): FieldStack {
  const top = stack[stack.length - 1];
  const atHome = stack.length === 1 && top?.screen === "home" ? stack : HOME_STACK;
  switch (kind) {
    case "back":
      return stack.length > 1 ? stack.slice(0, -1) : stack;
    case "home":
      return atHome;
    case "push": {
      const route = fieldRouteOf(target);
      if (!route || (top && routeKey(top) === routeKey(route))) return stack;
      return [...stack, route];
    }
    case "replace": {
      const route = fieldRouteOf(target);
      if (!route) return stack;
      if (stack.length <= 1) return route.screen === "home" ? atHome : [HOME_ROUTE, route];
      return [...stack.slice(0, -1), route];
    }
    case "open": {
      const route = fieldRouteOf(target);
      if (!route) return stack;
      return route.screen === "home" ? atHome : [HOME_ROUTE, route];
    }
  }
}
