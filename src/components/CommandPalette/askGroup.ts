// "Chiedi a Zunta": the last group of both palettes, shown only when the caller can open the help
// assistant; the query becomes the assistant's starting text.
import { translate } from "../../i18n";
import type { PaletteGroup } from "./paletteModel";

export type OpenAssistant = (startingText: string) => void;

export function askGroup(query: string, openAssistant: OpenAssistant | undefined): PaletteGroup[] {
  if (!openAssistant) return [];
  const title = translate("Chiedi a Zunta");
  return [
    {
      key: "ask",
      label: title,
      items: [{ key: "ask", title, ...(query !== "" ? { subtitle: query } : {}), actions: [{ label: translate("Apri"), run: () => openAssistant(query) }] }],
    },
  ];
}
