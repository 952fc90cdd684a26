import { translate } from "../../i18n";
import { getDeviceType, libraryDrawingRefreshPatch } from "../../library/deviceLibrary";
import type { Device } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { useConfirm } from "../ConfirmProvider";
import { hasOwnDrawing, refreshDrawingQuestion, type DrawingFace } from "./ownDrawing";

export interface OwnDrawingNoticeProps {
  device: Device;
  face: DrawingFace;
  /** The face's name as the section says it ("frontale", "dall'alto" …). */
  faceName: string;
}

/** For the placed device section: the device draws its own copy of this face, not the library's. */
export function OwnDrawingNotice({ device, face, faceName }: OwnDrawingNoticeProps) {
  const project = useProject();
  const confirm = useConfirm();
  if (!hasOwnDrawing(device, face)) return null;

  const refresh = async () => {
    const type = getDeviceType(device.typeId);
    const typeDrawing = face === "top" ? type.drawingTop : type.drawing;
    const agreed = await confirm(refreshDrawingQuestion(faceName, type.name, typeDrawing !== null && typeDrawing !== undefined), {
      confirmLabel: translate("Aggiorna dalla libreria"),
    });
    if (agreed === true) project.setDeviceStyle(device.id, libraryDrawingRefreshPatch(face));
  };

  return (
    <div className="own-drawing-notice" data-role="own-drawing-notice">
      <p>{translate("Disegno personalizzato su questo dispositivo: non segue le modifiche al tipo in libreria.")}</p>
      <button type="button" onClick={() => void refresh()}>
        {translate("↻ Aggiorna disegno dalla libreria")}
      </button>
    </div>
  );
}
