import type { ActionOf, ActionType } from "../actions";
import type { ReducerEnvironment } from "../environment";
import type { ProjectState } from "../state";

/** One action's effect: the next state, or the same state object to refuse it. */
export type Handler<T extends ActionType> = (state: ProjectState, action: ActionOf<T>, env: ReducerEnvironment) => ProjectState;

/** The handlers of one family of actions; the reducer is the union of every family's table. */
export type HandlerTable = { [T in ActionType]?: Handler<T> };
