// Kits: a composite product of the library placed as several devices bound to one kit instance.
// The product's validation (normal, and strict when a kit is added to a project) and the integrity
// findings of the instances in a project.
import { DEVICE_LIBRARY, getLiveDeviceType, listCustomDeviceTypes } from "../library/deviceLibrary";
import { isRecord, type Device, type DeviceType, type KitInstance } from "../model/records";

export type CompositeIssueType =
  | "too-few-components"
  | "missing-role"
  | "missing-device-type"
  | "duplicate-role"
  | "self-reference"
  | "composite-child"
  | "unresolved-component"
  | "cycle";

export interface CompositeIssue {
  type: CompositeIssueType;
  blocking: boolean;
  index?: number;
  count?: number;
  role?: string;
  deviceTypeId?: string;
  path?: string[];
}

export function isCompositeType(type: Pick<DeviceType, "compositeComponents"> | null | undefined): boolean {
  return Array.isArray(type?.compositeComponents) && type.compositeComponents.length > 0;
}

function typeIndex(type: DeviceType, types: readonly DeviceType[]): Map<string, DeviceType> {
  const byId = new Map<string, DeviceType>();
  for (const entry of types) if (isRecord(entry) && typeof entry.id === "string" && !byId.has(entry.id)) byId.set(entry.id, entry);
  byId.set(type.id, type);
  return byId;
}

/** The path of type ids that comes back to a type already on it, following component types; null without. */
export function compositeCycle(type: DeviceType, types: readonly DeviceType[]): string[] | null {
  const byId = typeIndex(type, types);
  const walk = (id: string, path: string[]): string[] | null => {
    if (path.includes(id)) return [...path, id];
    const components = byId.get(id)?.compositeComponents;
    for (const component of Array.isArray(components) ? components : []) {
      if (!isRecord(component) || typeof component.deviceTypeId !== "string" || component.deviceTypeId === "") continue;
      const found = walk(component.deviceTypeId, [...path, id]);
      if (found) return found;
    }
    return null;
  };
  return walk(type.id, []);
}

function compositeIssues(type: DeviceType, types: readonly DeviceType[], strict: boolean): CompositeIssue[] {
  if (!isCompositeType(type)) return [];
  const components = type.compositeComponents!;
  const known = typeIndex(type, types);
  const issues: CompositeIssue[] = [];
  if (components.length < 2) issues.push({ type: "too-few-components", blocking: true, count: components.length });
  const roles = new Set<string>();
  components.forEach((component, index) => {
    const role = typeof component?.role === "string" ? component.role.trim() : "";
    const deviceTypeId = typeof component?.deviceTypeId === "string" ? component.deviceTypeId : "";
    if (role === "") issues.push({ type: "missing-role", blocking: true, index });
    else if (roles.has(role.toLowerCase())) issues.push({ type: "duplicate-role", blocking: true, index, role });
    roles.add(role.toLowerCase());
    if (deviceTypeId === "") {
      issues.push({ type: "missing-device-type", blocking: true, index });
      return;
    }
    if (deviceTypeId === type.id) {
      issues.push({ type: "self-reference", blocking: true, index, deviceTypeId });
      return;
    }
    const child = known.get(deviceTypeId);
    if (!child) issues.push({ type: "unresolved-component", blocking: strict, index, deviceTypeId });
    else if (isCompositeType(child)) issues.push({ type: "composite-child", blocking: true, index, deviceTypeId });
  });
  const cycle = compositeCycle(type, types);
  if (cycle) issues.push({ type: "cycle", blocking: true, path: cycle });
  return issues;
}

export function validateCompositeType(type: DeviceType, types: readonly DeviceType[]): { valid: boolean; issues: CompositeIssue[] } {
  const issues = compositeIssues(type, types, false);
  return { valid: !issues.some((issue) => issue.blocking), issues };
}

/** The check made when a kit is added to a project: a component type that is not found blocks. */
export function validateCompositeTypeStrict(type: DeviceType, types: readonly DeviceType[]): { valid: boolean; issues: CompositeIssue[] } {
  const issues = compositeIssues(type, types, true);
  return { valid: !issues.some((issue) => issue.blocking), issues };
}

/** The built-in types (with the user's overrides) and the user's custom types. */
export function knownLibraryTypes(): DeviceType[] {
  return [...DEVICE_LIBRARY.map((type) => getLiveDeviceType(type.id) ?? type), ...listCustomDeviceTypes()];
}

/** Whether a composite product may be added to a project now, against the whole library. */
export function checkKitProduct(productTypeId: string): { ok: true } | { ok: false; issues: readonly CompositeIssue[] } {
  const product = getLiveDeviceType(productTypeId);
  if (!product) return { ok: false, issues: [{ type: "unresolved-component", blocking: true, deviceTypeId: productTypeId }] };
  const check = validateCompositeTypeStrict(product, knownLibraryTypes());
  return check.valid ? { ok: true } : { ok: false, issues: check.issues };
}

// Kit instances in a project.

export function findKitInstance(kitInstances: readonly KitInstance[], id: unknown): KitInstance | undefined {
  return kitInstances.find((kit) => kit.id === id);
}

export function kitInstanceOf(device: Device, kitInstances: readonly KitInstance[]): KitInstance | undefined {
  return typeof device.kitInstanceId === "string" ? findKitInstance(kitInstances, device.kitInstanceId) : undefined;
}

/** Shape problems of one instance, as texts such as "component-1-duplicate-role". */
export function validateKitInstance(kit: unknown): { valid: boolean; issues: string[] } {
  if (!isRecord(kit)) return { valid: false, issues: ["not-an-object"] };
  const issues: string[] = [];
  if (typeof kit.id !== "string" || kit.id === "") issues.push("missing-id");
  if (!Array.isArray(kit.components)) return { valid: false, issues: [...issues, "components-not-array"] };
  const devices = new Set<string>();
  const roles = new Set<string>();
  kit.components.forEach((component: unknown, i: number) => {
    const role = isRecord(component) && typeof component.role === "string" ? component.role : "";
    const deviceId = isRecord(component) ? component.deviceId : undefined;
    if (role === "") issues.push(`component-${i}-missing-role`);
    if (deviceId !== null && (typeof deviceId !== "string" || deviceId === "")) issues.push(`component-${i}-missing-deviceId`);
    if (typeof deviceId === "string" && deviceId !== "") {
      if (devices.has(deviceId)) issues.push(`component-${i}-duplicate-deviceId`);
      devices.add(deviceId);
    }
    if (role !== "") {
      if (roles.has(role)) issues.push(`component-${i}-duplicate-role`);
      roles.add(role);
    }
  });
  return { valid: issues.length === 0, issues };
}

export function unfilledKitRoles(kit: KitInstance): string[] {
  return (Array.isArray(kit.components) ? kit.components : []).filter((component) => component.deviceId === null).map((component) => component.role);
}

export type KitFindingType =
  | "invalid-shape"
  | "duplicate-component-device"
  | "duplicate-role"
  | "missing-device"
  | "role-mismatch"
  | "orphan-device-link"
  | "unlisted-device-link"
  | "device-in-multiple-kits";

export interface KitFinding {
  type: KitFindingType;
  kitInstanceId?: string;
  deviceId?: string;
  role?: string;
  detail?: string;
  expectedRole?: string;
  actualRole?: string;
  kitInstanceIds?: string[];
}

const listedComponents = (kit: KitInstance) =>
  (Array.isArray(kit.components) ? kit.components : []).filter(
    (component): component is { role: string; deviceId: string } => isRecord(component) && typeof component.deviceId === "string" && component.deviceId !== "",
  );

export function checkKits(devices: readonly Device[], kitInstances: readonly KitInstance[]): KitFinding[] {
  const findings: KitFinding[] = [];
  const devicesById = new Map(devices.map((device) => [device.id, device]));
  const listedBy = new Map<string, string[]>();
  for (const kit of kitInstances) {
    const kitInstanceId = isRecord(kit) && typeof kit.id === "string" ? kit.id : undefined;
    for (const detail of validateKitInstance(kit).issues) {
      const type: KitFindingType = detail.endsWith("-duplicate-deviceId") ? "duplicate-component-device" : detail.endsWith("-duplicate-role") ? "duplicate-role" : "invalid-shape";
      findings.push({ type, kitInstanceId, detail });
    }
    if (!isRecord(kit) || kitInstanceId === undefined) continue;
    for (const { role, deviceId } of listedComponents(kit)) {
      listedBy.set(deviceId, [...new Set([...(listedBy.get(deviceId) ?? []), kitInstanceId])]);
      const device = devicesById.get(deviceId);
      if (!device) findings.push({ type: "missing-device", kitInstanceId, deviceId, role });
      else if (device.kitInstanceId === kitInstanceId && device.kitRole !== role) {
        findings.push({ type: "role-mismatch", kitInstanceId, deviceId, expectedRole: role, actualRole: typeof device.kitRole === "string" ? device.kitRole : undefined });
      }
    }
  }
  for (const device of devices) {
    if (typeof device.kitInstanceId !== "string" || device.kitInstanceId === "") continue;
    const kit = findKitInstance(kitInstances, device.kitInstanceId);
    if (!kit) findings.push({ type: "orphan-device-link", kitInstanceId: device.kitInstanceId, deviceId: device.id });
    else if (!listedComponents(kit).some((component) => component.deviceId === device.id)) findings.push({ type: "unlisted-device-link", kitInstanceId: kit.id, deviceId: device.id });
  }
  for (const [deviceId, kitInstanceIds] of listedBy) {
    if (kitInstanceIds.length > 1) findings.push({ type: "device-in-multiple-kits", deviceId, kitInstanceIds });
  }
  return findings;
}

/** Whether a finding is about this kit instance. */
export function kitFindingConcerns(finding: KitFinding, kitInstanceId: string): boolean {
  return finding.kitInstanceId === kitInstanceId || (finding.kitInstanceIds?.includes(kitInstanceId) ?? false);
}
