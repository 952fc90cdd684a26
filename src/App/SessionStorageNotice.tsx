// Stands in until the application frame brings the notice; it shows nothing.
export function SessionStorageNotice() {
  return null;
}
