import { renderToString } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { testStore } from "./project.fixture";
import type { ProjectStore } from "./store";
import { useProjectSnapshot, useProjectState } from "./useProjectStore";

function Labels({ store }: { store: ProjectStore }) {
  const state = useProjectState(store);
  const { canEdit, history } = useProjectSnapshot(store);
  return <>{`${state.devices.map((device) => device.label).join(",")}|${canEdit}|${history.changeVersion}`}</>;
}

describe("React binding", () => {
  it("renders the store's present state and edit right as they are after a synchronous dispatch", () => {
    const { store } = testStore();
    store.dispatch({ type: "RENAME_DEVICE", id: "sw", label: "Core" });
    store.setCanEdit(false);
    expect(renderToString(<Labels store={store} />)).toBe("Core,Cam 1,Cam 2,Kit — A,Kit — B|false|1");
  });
});
