import { describe, expect, it, vi } from "vitest";
import type { ProjectAction } from "./actions";
import { sampleState } from "./project.fixture";
import { removeDevicesWithConfirm, removeDeviceWithConfirm, type RemovalDeps } from "./removal";

function deps(answers: (boolean | string)[], remote: string[] = []) {
  const dispatched: ProjectAction[] = [];
  const confirm = vi.fn(async () => answers.shift() ?? false);
  const notice = vi.fn(async () => {});
  const removal: RemovalDeps = {
    state: sampleState,
    dispatch: (action) => dispatched.push(action),
    confirm,
    notice,
    isBeingEditedRemotely: ({ id }) => remote.includes(id),
  };
  return { removal, dispatched, confirm, notice };
}

describe("removing one device", () => {
  it.each<[string, string, (boolean | string)[], string[], unknown[]]>([
    ["a plain device", "cam1", [], [], [{ type: "REMOVE_DEVICE", id: "cam1" }]],
    ["one edited elsewhere, confirmed", "cam1", [true], ["cam1"], [{ type: "REMOVE_DEVICE", id: "cam1" }]],
    ["one edited elsewhere, declined", "cam1", [false], ["cam1"], []],
    ["a kit member, only this component", "k1", ["component"], [], [{ type: "REMOVE_KIT_COMPONENT", kitInstanceId: "kit-1", deviceId: "k1" }]],
    ["a kit member, the whole kit", "k1", [true], [], [{ type: "REMOVE_KIT_INSTANCE", kitInstanceId: "kit-1", deviceIds: ["k1", "k2"] }]],
    ["a kit member, cancelled", "k1", [false], [], []],
  ])("%s", async (_name, id, answers, remote, expected) => {
    const { removal, dispatched } = deps(answers, remote);
    await removeDeviceWithConfirm(id, removal);
    expect(dispatched).toEqual(expected);
  });

  it("names the kit by its id when its product is unknown, and the role", async () => {
    const { removal, confirm } = deps([false]);
    await removeDeviceWithConfirm("k2", removal);
    expect(confirm.mock.calls[0]).toEqual([
      'Questo dispositivo fa parte del kit "Kit kit-1" — ruolo B.',
      { cancelLabel: "Annulla", extraLabel: "Elimina solo questo componente", extraValue: "component", confirmLabel: "Elimina tutto il kit" },
    ]);
  });
});

describe("removing several devices", () => {
  it("asks once for those edited elsewhere and stops on refusal", async () => {
    const { removal, confirm, dispatched } = deps([false], ["cam1", "cam2"]);
    expect(await removeDevicesWithConfirm(["cam1", "cam2"], removal)).toEqual({ ok: false, reason: "cancelled" });
    expect(confirm).toHaveBeenCalledWith("2 dispositivi selezionati sono modificati da un altro utente in questo momento. Eliminarli comunque?");
    expect(dispatched).toEqual([]);
  });

  it("deletes nothing when kit members are selected, and says which", async () => {
    const { removal, notice, dispatched } = deps([]);
    const result = await removeDevicesWithConfirm(["cam1", "k1", "k2"], removal);
    expect(result).toMatchObject({ ok: false, reason: "kit-blocked", kitBlockers: [{ id: "k1" }, { id: "k2" }] });
    expect(notice).toHaveBeenCalledWith(
      "La selezione include 2 dispositivi che fanno parte di un kit (Kit — A, Kit — B). Elimina i componenti del kit singolarmente, oppure deseleziona prima di eliminare in blocco.",
      "Ho capito",
    );
    expect(dispatched).toEqual([]);
  });

  it("otherwise removes them in one action", async () => {
    const { removal, dispatched } = deps([]);
    expect(await removeDevicesWithConfirm(["cam1", "cam2"], removal)).toEqual({ ok: true });
    expect(dispatched).toEqual([{ type: "REMOVE_DEVICES_BULK", deviceIds: ["cam1", "cam2"] }]);
  });
});
