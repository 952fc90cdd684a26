// The link between placed devices and library products: replacing a device's product (all or
// nothing, with the rack catalog of the moment) and adopting live port definitions into the
// project's type snapshot.
import { isRecord } from "../../model/records";
import { applyReplacement } from "../../utils/typeReplacement";
import { adoptLivePorts } from "../../utils/typeSnapshots";
import { updateById, withField } from "../../utils/records";
import type { HandlerTable } from "./handler";

export const productHandlers: HandlerTable = {
  REPLACE_DEVICE_TYPE: (state, { request, deviceId }, env) =>
    isRecord(request) ? applyReplacement(state, { ...request, deviceId: typeof deviceId === "string" ? deviceId : request.deviceId }, { racks: env.racks() }) : state,
  ACCEPT_LIVE_PORT_DEFINITIONS: (state, { typeId, portIds, livePorts }) =>
    Array.isArray(portIds) && Array.isArray(livePorts)
      ? withField(state, "deviceTypeFallbacks", updateById(state.deviceTypeFallbacks, typeId, (snapshot) => adoptLivePorts(snapshot, livePorts, portIds)))
      : state,
};
