// Who changed a commissioning or network record: the account id and its display name (else e-mail),
// as the API passes it with the action. Anything else is stored as no actor.
import { isRecord } from "../model/records";

export interface StampActor {
  id: string | null;
  name: string;
}

export function actorStamp(by: unknown): StampActor | null {
  if (!isRecord(by)) return null;
  const id = typeof by.id === "string" && by.id !== "" ? by.id : null;
  const name = typeof by.name === "string" ? by.name : "";
  return id === null && name === "" ? null : { id, name };
}
