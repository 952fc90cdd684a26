// Change proposals of users who may only propose: what a cable's status or destination proposal
// holds, the ports a new destination may take, and the sending. Plain TypeScript. Summaries are
// stored untranslated, as every reader of the inbox sees them.
import { proposeChange } from "../../cloud/changeProposals";
import { translate } from "../../i18n";
import { arePortsCompatible } from "../../library/signalTypes";
import type { Connection, Device, Port } from "../../model/records";
import { portKey, usedPortKeys } from "../../utils/endpoints";
import { portDisplayNames } from "../../utils/portDisplay";
import { storedStageLabel } from "../../utils/workStages";

export interface ChangeProposal {
  category: "commissioning" | "connections" | "racks";
  targetId: string;
  summary: string;
  changes: Record<string, unknown>;
  note?: string;
}

const codeOf = (connection: Connection) => (typeof connection.code === "string" && connection.code.trim() !== "" ? connection.code.trim() : "(senza codice)");
const text = (value: unknown) => (typeof value === "string" ? value : "");

export function statusProposal(connection: Connection, to: string): ChangeProposal {
  const from = text(connection.installStatus);
  return {
    category: "commissioning",
    targetId: connection.id,
    summary: `Cavo ${codeOf(connection)}: stato posa "${storedStageLabel(from)}" → "${storedStageLabel(to)}"`,
    changes: { installStatus: { from, to } },
  };
}

export interface EndLabel {
  deviceLabel: string;
  portLabel: string;
}

export function repatchProposal(connection: Connection, to: { deviceId: string; portId: string }, labels: { from: EndLabel; to: EndLabel }): ChangeProposal {
  const place = (end: EndLabel) => `"${end.deviceLabel} / ${end.portLabel}"`;
  // The new device by its id when it has no label.
  const target = { ...labels.to, deviceLabel: labels.to.deviceLabel || to.deviceId };
  return {
    category: "connections",
    targetId: connection.id,
    summary: `Cavo ${codeOf(connection)}: destinazione ${place(labels.from)} → ${place(target)}`,
    changes: {
      end: "to",
      deviceId: { from: connection.toDeviceId ?? null, to: to.deviceId },
      portId: { from: connection.toPortId ?? null, to: to.portId },
      signalType: text(connection.type),
    },
  };
}

/** A device's ports a new destination may take: compatible with the cable's signal and free, the current one counting as free. */
export function repatchPorts(connection: Connection, device: Device, connections: readonly Connection[], portsOf: (device: Device) => readonly Port[]): { id: string; label: string }[] {
  const used = usedPortKeys(connections);
  const signal = text(connection.type);
  const current = connection.toDeviceId && connection.toPortId ? portKey(connection.toDeviceId, connection.toPortId) : null;
  return portDisplayNames(portsOf(device))
    .filter((entry) => arePortsCompatible(signal, entry.port.type))
    .filter((entry) => {
      const key = portKey(device.id, entry.id);
      return key === current || !used.has(key);
    })
    .map((entry) => ({ id: entry.id, label: entry.display }));
}

/** A port's display name on its device, or its id when the type no longer has it. */
export function portLabelOf(device: Device | undefined, portId: string | null | undefined, portsOf: (device: Device) => readonly Port[]): string {
  if (!portId) return "";
  return (device ? portDisplayNames(portsOf(device)).find((entry) => entry.id === portId)?.display : undefined) ?? portId;
}

/** Sends a proposal for the cloud project; without a linked cloud project it fails with the send's failure text. */
export function sendProposal(cloudProjectId: string | null, proposal: ChangeProposal): Promise<{ id: string }> {
  if (!cloudProjectId) return Promise.reject(new Error(""));
  return proposeChange({ projectId: cloudProjectId, ...proposal, changes: { ...proposal.changes } });
}

/** What a failed send shows. */
export function sendFailureText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : translate("Invio proposta non riuscito.");
}
