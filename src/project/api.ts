// The project API that views call (`useProject` hands it out): one function per action, in the
// argument order views use, plus the preparation some actions need before they are dispatched and
// the verified operations that answer whether the edit happened.
import { getDeviceType } from "../library/deviceLibrary";
import { cableSignalType } from "../library/signalTypes";
import type { CableNumberingMode } from "../model/bundle";
import type { PhysicalCableType } from "../model/catalogRecords";
import { newId } from "../model/ids";
import { isLifecycleState } from "../model/lifecycle";
import type { AnyRecord, CableCodeTemplate, CableSegment, CodeFormatPart, Connection, Point, Port, RackColumn } from "../model/records";
import type { CadTransactionPayload } from "../stores/cadTransaction";
import type { LayoutGeometry } from "../stores/layoutStores";
import { getPhysicalCableTypes, physicalCableTypeCandidate, physicalCableTypeStore } from "../stores/physicalCableTypeStore";
import { codesForNewCables, existingCodesOf, type NewCableCodeResult } from "../utils/cableCodeTemplates";
import type { SegmentField, SegmentFieldValues } from "../utils/cableSegments";
import { commissionBlockers, verifyBlockers, type Blocker } from "../utils/commissioning/blockers";
import { isPortConnectionSource, isPortUsed } from "../utils/endpoints";
import { checkKitProduct, checkKits, findKitInstance, kitFindingConcerns } from "../utils/kits";
import { replacementVerdict, type ReplacementRequest } from "../utils/typeReplacement";
import { fieldPatchVerdict, repatchVerdict, verifiedDispatch, type Verdict } from "../utils/verifiedOperations";
import type { AlignmentDeviceUpdate, AuditEventDraftPayload, CableDraft, KitComponentDraft, PositionMove, ProjectAction, RevisionRestore } from "./actions";
import { storeHistoryEnvironment, type HistoryEnvironment } from "./history";
import { spareCount } from "./reducers/connections";
import { rackSlotVerdict } from "./reducers/racks";
import type { ProjectState, Selection } from "./state";
import type { ProjectStore } from "./store";

export type KitAnswer = { ok: true } | { ok: false; issues: readonly unknown[] };
export type BlockerAnswer = { ok: true } | { ok: false; blockers: Blocker[] };
export type CodeFailure = Extract<NewCableCodeResult, { ok: false }>;

/** Rules of other modules the API asks before dispatching. */
export interface ProjectApiOptions {
  environment?: HistoryEnvironment;
  /** Checks a composite product against the whole library before a kit is added (the strict kit check by default). */
  validateKitProduct?: (productTypeId: string) => KitAnswer;
}

const trimmed = (value: unknown) => (typeof value === "string" ? value.trim() : "");

export function createProjectApi(store: ProjectStore, options: ProjectApiOptions = {}) {
  const env = options.environment ?? storeHistoryEnvironment;
  const validateKitProduct = options.validateKitProduct ?? checkKitProduct;
  const send = (action: ProjectAction) => store.dispatch(action);
  const state = () => store.getState();
  const verified = (action: ProjectAction, verdictOf: (current: ProjectState) => Verdict) =>
    verifiedDispatch({ canEdit: () => store.can("edit"), readState: state, flush: send, verdictOf, action });

  function addKitInstance(productTypeId: string, x: number, y: number, zone?: string, zoneId?: string | null): KitAnswer {
    const check = validateKitProduct(productTypeId);
    if (!check.ok) return check;
    const product = getDeviceType(productTypeId);
    const components: KitComponentDraft[] = (product.compositeComponents ?? []).map((component) => ({
      role: trimmed(component.role),
      label: trimmed(component.label),
      deviceTypeId: component.deviceTypeId,
    }));
    send({ type: "ADD_KIT_INSTANCE", productTypeId, parentLabel: product.name || product.id, components, x, y, zone, zoneId });
    return { ok: true };
  }

  /**
   * The default physical type of new cables of this signal type: the catalog's record, or one the
   * catalog lacks, with its id already chosen, to be created only if the cables are accepted.
   */
  function cableTypeFor(signalType: string): { physicalCableTypeId: string | null; missing: PhysicalCableType | null } {
    const candidate = physicalCableTypeCandidate(signalType);
    if (candidate === null) return { physicalCableTypeId: null, missing: null };
    if (candidate.id !== null) return { physicalCableTypeId: candidate.id, missing: null };
    const missing = { id: newId("physicalCableType"), label: candidate.label.trim(), code: "" };
    return { physicalCableTypeId: missing.id, missing };
  }

  /**
   * Dispatches an action that adds cables and answers whether the reducer took them. The cables'
   * new physical type joins the catalog only then, so a refused add leaves nothing to save.
   */
  function addCables(action: ProjectAction, kind: ReturnType<typeof cableTypeFor>, accepted: (before: ProjectState, after: ProjectState) => boolean): boolean {
    const before = state();
    const after = send(action);
    if (!accepted(before, after)) return false;
    if (kind.missing && !getPhysicalCableTypes().some((type) => type.id === kind.missing!.id)) physicalCableTypeStore.add(kind.missing);
    return true;
  }

  /**
   * Template codes for cables about to be created, each counted among the existing ones for the
   * next; null without a template (the reducer numbers classic codes itself). A cable type the
   * cables would bring counts with an empty code.
   */
  function templateCodes(kind: ReturnType<typeof cableTypeFor>, drafts: readonly Connection[]): { ok: true; codes: string[] | null } | CodeFailure {
    const current = state();
    if (!current.cableCodeTemplate) return { ok: true, codes: null };
    return codesForNewCables(
      current.cableCodeTemplate,
      drafts.map((draft) => ({ ...draft, physicalCableTypeId: kind.physicalCableTypeId })),
      {
        devices: current.devices,
        zonesCatalog: env.zones(),
        cableTypes: kind.missing ? [...getPhysicalCableTypes(), kind.missing] : getPhysicalCableTypes(),
        existingCodes: existingCodesOf(current.connections),
      },
    );
  }

  const now = () => new Date(env.now()).toISOString();

  return {
    // Devices.
    addDevice(typeId: string, x: number, y: number, zone?: string, zoneId?: string | null): KitAnswer {
      const type = getDeviceType(typeId);
      if (Array.isArray(type.compositeComponents) && type.compositeComponents.length > 0) return addKitInstance(typeId, x, y, zone, zoneId);
      send({ type: "ADD_DEVICE", typeId, x, y, label: type.name, zone, zoneId });
      return { ok: true };
    },
    moveDevice: (id: string, x: number, y: number, zone?: string | null) => void send({ type: "MOVE_DEVICE", id, x, y, zone }),
    updateDevicePositionsBatch: (moves: readonly PositionMove[]) => void send({ type: "UPDATE_DEVICE_POSITIONS_BATCH", moves }),
    setDeviceZone: (id: string, zone: string, zoneId?: string | null) => void send({ type: "SET_DEVICE_ZONE", id, zone, zoneId }),
    setDeviceSize: (id: string, width: number, height: number) => void send({ type: "SET_DEVICE_SIZE", id, width, height }),
    setDevicePartNumber: (id: string, partNumber: string) => void send({ type: "SET_DEVICE_PART_NUMBER", id, partNumber }),
    setDeviceStyle: (id: string, patch: AnyRecord) => void send({ type: "SET_DEVICE_STYLE", id, patch }),
    setDevicesStyle: (ids: readonly string[], patch: AnyRecord) => void send({ type: "SET_DEVICES_STYLE", ids, patch }),
    pinDeviceToZone: (id: string, zone: string) => void send({ type: "PIN_DEVICE_TO_ZONE", id, zone }),
    unpinDeviceFromZone: (id: string, zone: string) => void send({ type: "UNPIN_DEVICE_FROM_ZONE", id, zone }),
    rotateDevice: (id: string, zone?: string | null) => void send({ type: "ROTATE_DEVICE", id, zone }),
    setDevicePorts: (id: string, ports: readonly Port[]) => void send({ type: "SET_DEVICE_PORTS", id, ports }),
    remapPortEndpoints: (deviceIds: readonly string[], oldPortId: string, newPortId: string) => void send({ type: "REMAP_PORT_ENDPOINTS", deviceIds, oldPortId, newPortId }),
    acceptLivePortDefinitions: (typeId: string, portIds: readonly string[], livePorts: readonly Port[]) =>
      void send({ type: "ACCEPT_LIVE_PORT_DEFINITIONS", typeId, portIds, livePorts }),
    renameDevice: (id: string, label: string) => void send({ type: "RENAME_DEVICE", id, label }),
    renameAllOfType: (typeId: string, label: string) => void send({ type: "RENAME_ALL_OF_TYPE", typeId, label }),
    /** Verified: the current type is taken as the type the user started from when the request names none. */
    replaceDeviceType(request: ReplacementRequest): Verdict {
      const device = state().devices.find((entry) => entry.id === request.deviceId);
      const full = { ...request, fromTypeId: request.fromTypeId || device?.typeId || null };
      return verified({ type: "REPLACE_DEVICE_TYPE", request: full, deviceId: full.deviceId }, (current) => replacementVerdict(current, full, { racks: env.racks() }));
    },
    removeDevice: (id: string) => void send({ type: "REMOVE_DEVICE", id }),
    removeDevicesBulk: (deviceIds: readonly string[]) => void send({ type: "REMOVE_DEVICES_BULK", deviceIds }),
    // Kits.
    addKitInstance,
    removeKitComponent: (kitInstanceId: string, deviceId: string) => void send({ type: "REMOVE_KIT_COMPONENT", kitInstanceId, deviceId }),
    removeKitInstance: (kitInstanceId: string, deviceIds: readonly string[]) => void send({ type: "REMOVE_KIT_INSTANCE", kitInstanceId, deviceIds }),
    detachKitComponent: (kitInstanceId: string, deviceId: string) => void send({ type: "DETACH_KIT_COMPONENT", kitInstanceId, deviceId }),
    duplicateKitInstance(kitInstanceId: string): KitAnswer {
      const current = state();
      if (!findKitInstance(current.kitInstances, kitInstanceId)) return { ok: false, issues: [{ type: "missing-kit-instance" }] };
      const findings = checkKits(current.devices, current.kitInstances).filter((finding) => kitFindingConcerns(finding, kitInstanceId));
      if (findings.length > 0) return { ok: false, issues: findings };
      send({ type: "DUPLICATE_KIT_INSTANCE", kitInstanceId });
      return { ok: true };
    },
    // Racks.
    setDeviceRackSlot(id: string, rackId: string | null, rackPosition?: number | null, rackColumn?: RackColumn | null): Verdict {
      const request = { id, rackId, rackPosition, rackColumn };
      return verified({ type: "SET_DEVICE_RACK_SLOT", ...request }, (current) => rackSlotVerdict(current, request, env.racks(), env));
    },
    setDeviceRackColumn: (id: string, column: RackColumn) => void send({ type: "SET_DEVICE_RACK_COLUMN", id, column }),
    setDeviceContainer: (id: string, containerId: string | null) => void send({ type: "SET_DEVICE_CONTAINER", id, containerId }),
    setContainerPositionsBatch: (moves: readonly { deviceId: string; containerX: number; containerY: number }[]) =>
      void send({ type: "SET_CONTAINER_POSITIONS_BATCH", moves }),
    normalizeRackAssignments: () => void send({ type: "NORMALIZE_RACK_ASSIGNMENTS" }),
    addRackAccessory(typeId: string, rackId: string | null, rackPosition: number | null, ru: number, label: string, rackColumn?: RackColumn | null, extra?: AnyRecord): string {
      const id = newId("rackAccessory");
      send({ type: "ADD_RACK_ACCESSORY", id, typeId, rackId, rackPosition, ru, label, rackColumn, extra });
      return id;
    },
    setRackAccessorySlot: (id: string, rackId: string | null, rackPosition?: number | null, rackColumn?: RackColumn | null) =>
      void send({ type: "SET_RACK_ACCESSORY_SLOT", id, rackId, rackPosition, rackColumn }),
    setRackAccessoryColumn: (id: string, column: RackColumn) => void send({ type: "SET_RACK_ACCESSORY_COLUMN", id, column }),
    setRackAccessoryStyle: (id: string, patch: AnyRecord) => void send({ type: "SET_RACK_ACCESSORY_STYLE", id, patch }),
    removeRackAccessory: (id: string) => void send({ type: "REMOVE_RACK_ACCESSORY", id }),
    unassignRack: (rackId: string) => void send({ type: "UNASSIGN_RACK", rackId }),
    // Electrical panels.
    setDeviceDinSlot: (id: string, dinPanelId: string | null, row: number | null, moduleStart: number | null) =>
      void send({ type: "SET_DEVICE_DIN_SLOT", id, dinPanelId, row, moduleStart }),
    addDinAccessory(typeId: string, dinPanelId: string | null, row: number, moduleStart: number, moduleWidth: number, label: string): string {
      const id = newId("dinAccessory");
      send({ type: "ADD_DIN_ACCESSORY", id, typeId, dinPanelId, row, moduleStart, moduleWidth, label });
      return id;
    },
    renameDinAccessory: (id: string, label: string) => void send({ type: "RENAME_DIN_ACCESSORY", id, label }),
    removeDinAccessory: (id: string) => void send({ type: "REMOVE_DIN_ACCESSORY", id }),
    unassignDinPanel: (dinPanelId: string) => void send({ type: "UNASSIGN_DIN_PANEL", dinPanelId }),
    // Floor plan.
    setDeviceLayoutPlacement: (id: string, drawingId: string | null, x?: number | null, y?: number | null) =>
      void send({ type: "SET_DEVICE_LAYOUT_PLACEMENT", id, drawingId, x, y }),
    moveDeviceLayout(id: string, x: number, y: number, layoutFloorId?: string | null) {
      send(layoutFloorId === undefined ? { type: "MOVE_DEVICE_LAYOUT", id, x, y } : { type: "MOVE_DEVICE_LAYOUT", id, x, y, layoutFloorId });
    },
    rotateDeviceLayout: (id: string) => void send({ type: "ROTATE_DEVICE_LAYOUT", id }),
    setDeviceLayoutSize: (id: string, widthMm: number | null, heightMm: number | null) => void send({ type: "SET_DEVICE_LAYOUT_SIZE", id, widthMm, heightMm }),
    /**
     * Dispatches the device half of a CAD gesture; answers the ids of the copies it made, or null
     * when the project refused it (the caller then leaves the stores alone).
     */
    applyCadTransaction(transaction: CadTransactionPayload): string[] | null {
      const deviceCopies = transaction.deviceCopies.map((copy) => ({ ...copy, newId: copy.newId ?? newId("device") }));
      const before = state();
      if (send({ type: "APPLY_CAD_TRANSACTION", ...transaction, deviceCopies }) === before) return null;
      return deviceCopies.map((copy) => copy.newId);
    },
    unassignDrawing: (drawingId: string) => void send({ type: "UNASSIGN_DRAWING", drawingId }),
    /** Answers whether the project took it (the caller writes the stores' side only then). */
    applyDrawingRevisionAlignment(
      deviceUpdates: readonly AlignmentDeviceUpdate[],
      connectionUpdates: readonly { id: string; layoutRoute: Point[] | null }[],
      nonReducerBefore: LayoutGeometry | null,
      nonReducerAfter: LayoutGeometry | null,
    ): boolean {
      const before = state();
      return send({ type: "APPLY_DRAWING_REVISION_ALIGNMENT", deviceUpdates, connectionUpdates, nonReducerBefore, nonReducerAfter }) !== before;
    },
    setConnectionLayoutRoute: (id: string, points: Point[] | null) => void send({ type: "SET_CONNECTION_LAYOUT_ROUTE", id, points }),
    // Cables.
    addConnection(fromDeviceId: string, fromPortId: string, toDeviceId: string, toPortId: string, fromPortType: string, toPortType?: string | null) {
      const id = newId("connection");
      const signalType = cableSignalType(fromPortType, toPortType ?? fromPortType);
      const kind = cableTypeFor(signalType);
      const draft: Connection = { id, fromDeviceId, fromPortId, toDeviceId, toPortId, type: signalType, code: "" };
      const coded = templateCodes(kind, [draft]);
      if (!coded.ok) return coded;
      const action: ProjectAction = { type: "ADD_CONNECTION", id, fromDeviceId, fromPortId, toDeviceId, toPortId, signalType, physicalCableTypeId: kind.physicalCableTypeId, code: coded.codes?.[0] };
      const made = () => state().connections.find((connection) => connection.id === id);
      if (!addCables(action, kind, () => made() !== undefined)) return { ok: false as const };
      return { ok: true as const, code: made()!.code };
    },
    applyZoneWiringCopy: (plan: { creatable: readonly CableDraft[] }) => void send({ type: "APPLY_ZONE_WIRING_COPY", connections: plan.creatable }),
    addConnectionEndpoint: (connectionId: string, deviceId: string, portId: string) => void send({ type: "ADD_CONNECTION_ENDPOINT", connectionId, deviceId, portId }),
    removeConnectionEndpoint: (connectionId: string, deviceId: string, portId: string) => void send({ type: "REMOVE_CONNECTION_ENDPOINT", connectionId, deviceId, portId }),
    addSpareConnection(fromZone: string, toZone: string, signalType: string, fromZoneId?: string | null, toZoneId?: string | null, quantity: unknown = 1) {
      const kind = cableTypeFor(signalType);
      const spare: Connection = { id: "", fromDeviceId: null, fromPortId: null, toDeviceId: null, toPortId: null, type: signalType, code: "", spare: true, fromZone, toZone, fromZoneId, toZoneId };
      const coded = templateCodes(kind, Array.from({ length: spareCount(quantity) }, () => spare));
      if (!coded.ok) return coded;
      const action: ProjectAction = { type: "ADD_SPARE_CONNECTION", fromZone, toZone, fromZoneId, toZoneId, quantity, signalType, physicalCableTypeId: kind.physicalCableTypeId, codes: coded.codes };
      if (!addCables(action, kind, (before, after) => after.connections !== before.connections)) return { ok: false as const };
      return { ok: true as const, codes: coded.codes };
    },
    repatchConnection(id: string, end: "from" | "to", deviceId: string, portId: string, signalType?: string | null): Verdict {
      const request = { id, end, deviceId, portId, signalType };
      return verified({ type: "REPATCH_CONNECTION", ...request }, (current) => repatchVerdict(current, request));
    },
    reattachConnection: (connection: Connection) => void send({ type: "REATTACH_CONNECTION", connection }),
    removeConnection: (id: string, keep?: { deviceId: string; portId: string } | null) => void send({ type: "REMOVE_CONNECTION", id, keep }),
    setConnectionCode: (id: string, code: string) => void send({ type: "SET_CONNECTION_CODE", id, code }),
    setConnectionFields(id: string, patch: AnyRecord): Verdict {
      return verified({ type: "SET_CONNECTION_FIELDS", id, patch }, (current) => fieldPatchVerdict(current, { id, patch }));
    },
    setManualPoints: (id: string, points: Point[] | null, zone: string | null = null) => void send({ type: "SET_MANUAL_POINTS", id, points, zone }),
    toggleLock: (id: string) => void send({ type: "TOGGLE_LOCK", id }),
    recomputeAll: () => void send({ type: "RECOMPUTE_ALL" }),
    remapPhysicalCableType: (oldId: string, newId: string | null) => void send({ type: "REMAP_PHYSICAL_CABLE_TYPE", oldId, newId }),
    isPortOccupied: (deviceId: string, portId: string) => isPortUsed(state().connections, deviceId, portId),
    isPortConnectionSource: (deviceId: string, portId: string) => isPortConnectionSource(state().connections, deviceId, portId),
    // Segments and branches.
    addCableSegment: (id: string, segment: Partial<CableSegment>) => void send({ type: "ADD_CABLE_SEGMENT", id, segment }),
    updateCableSegment: (id: string, segmentId: string, patch: Partial<CableSegment>) => void send({ type: "UPDATE_CABLE_SEGMENT", id, segmentId, patch }),
    removeCableSegment: (id: string, segmentId: string) => void send({ type: "REMOVE_CABLE_SEGMENT", id, segmentId }),
    applyCableSegmentFields: (id: string, fraction: number, fieldValues: SegmentFieldValues) => void send({ type: "APPLY_CABLE_SEGMENT_FIELDS", id, fraction, fieldValues }),
    restoreCableSegmentFields: (id: string, fraction: number, fields: readonly SegmentField[]) => void send({ type: "RESTORE_CABLE_SEGMENT_FIELDS", id, fraction, fields }),
    addBranchSegment: (connectionId: string, branchId: string, segment: Partial<CableSegment>) =>
      void send({ type: "ADD_BRANCH_SEGMENT", connectionId, branchId, segment }),
    updateBranchSegment: (connectionId: string, branchId: string, segmentId: string, patch: Partial<CableSegment>) =>
      void send({ type: "UPDATE_BRANCH_SEGMENT", connectionId, branchId, segmentId, patch }),
    removeBranchSegment: (connectionId: string, branchId: string, segmentId: string) => void send({ type: "REMOVE_BRANCH_SEGMENT", connectionId, branchId, segmentId }),
    applyBranchSegmentFields: (connectionId: string, branchId: string, fraction: number, fieldValues: SegmentFieldValues) =>
      void send({ type: "APPLY_BRANCH_SEGMENT_FIELDS", connectionId, branchId, fraction, fieldValues }),
    restoreBranchSegmentFields: (connectionId: string, branchId: string, fraction: number, fields: readonly SegmentField[]) =>
      void send({ type: "RESTORE_BRANCH_SEGMENT_FIELDS", connectionId, branchId, fraction, fields }),
    // Project settings and print areas.
    setTitleBlock: (patch: AnyRecord) => void send({ type: "SET_TITLE_BLOCK", patch }),
    setCableCodeTemplate: (template: CableCodeTemplate | null) => void send({ type: "SET_CABLE_CODE_TEMPLATE", template }),
    setCableNumberingMode: (mode: CableNumberingMode, { regenerateExisting = false } = {}) => void send({ type: "SET_CABLE_NUMBERING_MODE", mode, regenerateExisting }),
    setLocalCableTagEnabled: (enabled: boolean) => void send({ type: "SET_LOCAL_CABLE_TAG_ENABLED", enabled }),
    setCodeFormat: (codeFormat: readonly CodeFormatPart[], { regenerateExisting = false } = {}) => void send({ type: "SET_CODE_FORMAT", codeFormat, regenerateExisting }),
    setTricicloBlockSize: (size: number, { regenerateExisting = false } = {}) => void send({ type: "SET_TRICICLO_BLOCK_SIZE", size, regenerateExisting }),
    applyCableCodeRegenerationPlan: (plan: AnyRecord) => void send({ type: "APPLY_CABLE_CODE_REGENERATION", plan }),
    addCaptureWindow(name: string, x: number, y: number, width: number, height: number): string {
      const id = newId("printArea");
      send({ type: "ADD_CAPTURE_WINDOW", id, name, x, y, width, height });
      return id;
    },
    renameCaptureWindow: (id: string, name: string) => void send({ type: "RENAME_CAPTURE_WINDOW", id, name }),
    updateCaptureWindow: (id: string, patch: AnyRecord) => void send({ type: "UPDATE_CAPTURE_WINDOW", id, patch }),
    removeCaptureWindow: (id: string) => void send({ type: "REMOVE_CAPTURE_WINDOW", id }),
    // Commissioning: each change carries the time and the actor.
    setDeviceCommissioning: (id: string, patch: AnyRecord, by: unknown = null) => void send({ type: "SET_DEVICE_COMMISSIONING", id, patch, at: now(), by }),
    commissionDevice(id: string, by: unknown = null): BlockerAnswer {
      const blockers = commissionBlockers(state(), id);
      if (blockers.length > 0) return { ok: false, blockers };
      send({ type: "COMMISSION_DEVICE", id, at: now(), by });
      return { ok: true };
    },
    setDeviceFieldData: (id: string, patch: AnyRecord, by: unknown = null) => void send({ type: "SET_DEVICE_FIELD_DATA", id, patch, at: now(), by }),
    addCableTest(id: string, record: AnyRecord, by: unknown = null): string {
      const testId = newId("cableTest");
      send({ type: "ADD_CABLE_TEST", id, record: { ...record, id: testId }, at: now(), by });
      return testId;
    },
    verifyCable(id: string, by: unknown = null): BlockerAnswer {
      const blockers = verifyBlockers(state(), id);
      if (blockers.length > 0) return { ok: false, blockers };
      send({ type: "VERIFY_CABLE", id, at: now(), by });
      return { ok: true };
    },
    addIssue(issue: AnyRecord, by: unknown = null): string {
      const id = newId("issue");
      send({ type: "ADD_ISSUE", issue: { ...issue, id }, at: now(), by });
      return id;
    },
    updateIssue: (id: string, patch: AnyRecord, by: unknown = null) => void send({ type: "UPDATE_ISSUE", id, patch, at: now(), by }),
    addIssueComment: (id: string, text: string, by: unknown = null) => void send({ type: "ADD_ISSUE_COMMENT", id, comment: { id: newId("issueComment"), text }, at: now(), by }),
    removeIssue: (id: string) => void send({ type: "REMOVE_ISSUE", id }),
    addAttachment(attachment: AnyRecord, by: unknown = null): string {
      const id = newId("attachment");
      send({ type: "ADD_ATTACHMENT", attachment: { ...attachment, id }, at: now(), by });
      return id;
    },
    updateAttachment: (id: string, patch: AnyRecord) => void send({ type: "UPDATE_ATTACHMENT", id, patch }),
    removeAttachment: (id: string) => void send({ type: "REMOVE_ATTACHMENT", id }),
    // Network.
    addNetworkInterface(iface: AnyRecord, by: unknown = null): string {
      const id = newId("networkInterface");
      send({ type: "ADD_NETWORK_INTERFACE", iface: { ...iface, id }, at: now(), by });
      return id;
    },
    updateNetworkInterface: (id: string, patch: AnyRecord, by: unknown = null) => void send({ type: "UPDATE_NETWORK_INTERFACE", id, patch, at: now(), by }),
    removeNetworkInterface: (id: string) => void send({ type: "REMOVE_NETWORK_INTERFACE", id }),
    assignNextIpv4: (id: string, subnetId?: string | null, by: unknown = null) => void send({ type: "ASSIGN_NEXT_IPV4", id, subnetId, at: now(), by }),
    addSubnet(subnet: AnyRecord): string {
      const id = newId("subnet");
      send({ type: "ADD_SUBNET", subnet: { ...subnet, id } });
      return id;
    },
    updateSubnet: (id: string, patch: AnyRecord) => void send({ type: "UPDATE_SUBNET", id, patch }),
    removeSubnet: (id: string) => void send({ type: "REMOVE_SUBNET", id }),
    setSwitchPort: (deviceId: string, portId: string, patch: AnyRecord) => void send({ type: "SET_SWITCH_PORT", deviceId, portId, patch }),
    setSwitchPorts: (entries: readonly { deviceId: string; portId: string; patch: AnyRecord }[]) => void send({ type: "SET_SWITCH_PORTS", entries }),
    unassignVlan: (vlanId: string) => void send({ type: "UNASSIGN_VLAN", vlanId }),
    // Governance.
    setLifecycle(to: string, note?: string | null, auditSeed?: string) {
      if (isLifecycleState(to)) send({ type: "SET_LIFECYCLE", to, note, auditSeed });
    },
    recordProjectAuditEvent: (draft: AuditEventDraftPayload) => void send({ type: "RECORD_AUDIT_EVENT", draft: { ...draft, domain: "project" } }),
    addRevision: (revision: AnyRecord, auditSeed?: string) => void send({ type: "ADD_REVISION", revision, auditSeed }),
    restoreRevision: ({ auditSeed, ...restore }: RevisionRestore & { auditSeed?: string }) => void send({ type: "RESTORE_REVISION", ...restore, auditSeed }),
    adoptRevisionNumbers: (numbers: Readonly<Record<string, unknown>>) => void send({ type: "SET_REVISION_NUMBERS", numbers }),
    // Interface.
    select: (selection: Selection | null) => void send({ type: "SELECT", selection }),
    setDeviceSelection: (ids?: readonly string[] | null) => void send({ type: "SET_DEVICE_SELECTION", ids }),
    toggleDeviceSelection: (id: string) => void send({ type: "TOGGLE_DEVICE_SELECTION", id }),
    setEditMode: (value: boolean) => void send({ type: "SET_EDIT_MODE", value }),
    setSizeEditMode: (value: boolean) => void send({ type: "SET_SIZE_EDIT_MODE", value }),
    setPortEditMode: (value: boolean) => void send({ type: "SET_PORT_EDIT_MODE", value }),
    setClickConnectMode: (value: boolean) => void send({ type: "SET_CLICK_CONNECT_MODE", value }),
    setMultiSelectMode: (value: boolean) => void send({ type: "SET_MULTI_SELECT_MODE", value }),
    setPanMode: (value: boolean) => void send({ type: "SET_PAN_MODE", value }),
    setBoundaryPickMode: (value: boolean, branchId?: string | null) => void send({ type: "SET_BOUNDARY_PICK_MODE", value, branchId }),
    setBoundaryDraft: (draft: unknown) => void send({ type: "SET_BOUNDARY_DRAFT", draft }),
    setDrawingEditorTarget: (target: unknown) => void send({ type: "SET_DRAWING_EDITOR_TARGET", target }),
    setPortShapeEditorType: (typeId: string | null) => void send({ type: "SET_PORT_SHAPE_EDITOR_TYPE", typeId }),
    toggleZoneFilter: (zone: string) => void send({ type: "TOGGLE_ZONE_FILTER", zone }),
    clearZoneFilter: () => void send({ type: "CLEAR_ZONE_FILTER" }),
    setZoneFilter: (zones: readonly string[] | null) => void send({ type: "SET_ZONE_FILTER", zones }),
    toggleCableTypeVisibility: (cableType: string) => void send({ type: "TOGGLE_CABLE_TYPE_VISIBILITY", cableType }),
    // The whole project.
    loadProject: (data: unknown) => void send({ type: "LOAD_PROJECT", data }),
    undo: () => void send({ type: "UNDO" }),
    redo: () => void send({ type: "REDO" }),
  };
}

export type ProjectApi = ReturnType<typeof createProjectApi>;
