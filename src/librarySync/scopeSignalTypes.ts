// The signal types a library scope defines among some ids (its `port_type_override` entries), read
// straight from the hosted table: the move compares the source's and the destination's.
import { backendClient } from "../cloud/backendClient";
import { toCloudError } from "../cloud/cloudError";
import { isRecord, type AnyRecord } from "../model/records";
import { CARRY_IDS_PER_REQUEST } from "./carryOver";

export async function fetchScopeSignalTypes(scope: string, ids: readonly string[]): Promise<Map<string, AnyRecord>> {
  const found = new Map<string, AnyRecord>();
  for (let start = 0; start < ids.length; start += CARRY_IDS_PER_REQUEST) {
    const { data, error } = await backendClient()
      .from("device_library_entries")
      .select("entry_id, data")
      .eq("scope_key", scope)
      .eq("entry_kind", "port_type_override")
      .in("entry_id", ids.slice(start, start + CARRY_IDS_PER_REQUEST));
    if (error) throw toCloudError(error);
    for (const row of Array.isArray(data) ? (data as unknown[]) : []) {
      if (isRecord(row) && typeof row.entry_id === "string" && isRecord(row.data)) found.set(row.entry_id, row.data);
    }
  }
  return found;
}
