import type { HelpMap } from "../types";

const list = "src/components/library/LibraryList";
const page = "src/components/DeviceTypePage/DeviceTypePage";
const editor = "src/components/DeviceTypeEditor/DeviceTypeEditor";

const map: HelpMap = {
  features: [
    { id: "library.browse-search", refs: [{ file: list, text: "Cerca dispositivo..." }, { file: list, text: "Tutte le marche" }, { file: list, text: "Mostra altri ({0})" }] },
    { id: "library.new-device", refs: [{ file: list, text: "+ Nuovo dispositivo" }, { file: "src/components/library/QuickDeviceForm", text: "Crea e aggiungi alla libreria" }] },
    { id: "library.type-page", refs: [{ file: page, text: "● Modifiche non salvate" }, { file: page, text: "translate(\"Salva\")" }] },
    { id: "library.backup", refs: [{ file: list, text: "Esporta backup libreria" }, { file: list, text: "Includi le immagini prodotto nel backup" }] },
    { id: "library.general-info", refs: [{ file: editor, text: "Informazioni generali" }, { file: editor, text: "Codice prodotto" }] },
    { id: "library.ports", refs: [{ file: editor, text: "Porte ({0})" }, { file: "src/components/DeviceTypeEditor/PortListEditor", text: "+ Aggiungi porta" }, { file: "src/components/DeviceTypeEditor/PortListEditor", text: "Sostituisci e rimuovi" }] },
    { id: "library.installation", refs: [{ file: editor, text: "Installazione e disegno" }, { file: editor, text: "PoE assorbito (W)" }] },
    { id: "library.drawing", refs: [{ file: editor, text: "✎ Apri editor disegno — porte, spie, scritte, linee" }, { file: editor, text: "✎ Apri editor vista superiore" }] },
    { id: "library.product-images", refs: [{ file: "src/components/library/DeviceTypeImages", text: "Porta da posizionare" }] },
    { id: "library.kit", refs: [{ file: editor, text: "Composizione kit" }, { file: "src/components/DeviceTypeEditor/KitComposition", text: "Ruolo (es. TX)" }] },
    { id: "library.copy-from", refs: [{ file: "src/components/DeviceTypeEditor/TypeCopySection", text: "Applica copia" }] },
    { id: "library.type-history", refs: [{ file: "src/components/DeviceTypeEditor/TypeHistorySection", text: "↺ Ripristina questa versione" }] },
    { id: "library.restore-catalogue", refs: [{ file: editor, text: "↺ Ripristina originale di catalogo" }] },
  ],
};

export default map;
