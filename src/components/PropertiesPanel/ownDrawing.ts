// A placed device that carries its own drawing of a face instead of following its library type:
// when the notice shows, and what the refresh from the library asks before it drops the copy.
import { translate } from "../../i18n";
import type { Device } from "../../model/records";

export type DrawingFace = "front" | "top";

const FIELD: Readonly<Record<DrawingFace, "customDrawing" | "customDrawingTop">> = { front: "customDrawing", top: "customDrawingTop" };

export function hasOwnDrawing(device: Device, face: DrawingFace): boolean {
  const own = device[FIELD[face]];
  return own !== null && own !== undefined;
}

/** The question before the device's own drawing of a face gives way to the type's. */
export function refreshDrawingQuestion(faceName: string, typeName: string, typeHasDrawing: boolean): string {
  return typeHasDrawing
    ? translate(
        "Il disegno {0} personalizzato di questo dispositivo verrà sostituito con quello attuale del tipo \"{1}\" in libreria. Le modifiche fatte al disegno solo su questo dispositivo andranno perse. Posizione nel rack, collegamenti, codici e altri dati non cambiano.",
        [faceName, typeName],
      )
    : translate(
        "Il disegno {0} personalizzato di questo dispositivo verrà sostituito con quello attuale del tipo \"{1}\" in libreria (che non ha un disegno: verrà mostrato il blocco semplice). Le modifiche fatte al disegno solo su questo dispositivo andranno perse. Posizione nel rack, collegamenti, codici e altri dati non cambiano.",
        [faceName, typeName],
      );
}
