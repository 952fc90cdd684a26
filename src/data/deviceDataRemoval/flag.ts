// The one flag between the removal's request and the next start's wipe. Kept apart so the entry
// module (the wipe) loads nothing else of the removal.
export const WIPE_FLAG_KEY = "zunta-device-wipe-pending";

/** Asks the next start to wipe; throws when the flag is not stored, so nothing pretends to go on. */
export function requestDeviceWipe(storage: Pick<Storage, "getItem" | "setItem">): void {
  storage.setItem(WIPE_FLAG_KEY, "1");
  if (storage.getItem(WIPE_FLAG_KEY) !== "1") throw new Error("wipe flag not stored");
}
