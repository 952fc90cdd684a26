import type { ReactNode } from "react";
import { translate } from "../i18n";

export interface PlaceholderProps {
  /** The view or feature that is not there yet. */
  name: string;
  /** Offers a way back when the placeholder stands in for something that covers the screen. */
  onClose?: () => void;
  children?: ReactNode;
}

/** Stands where a view or a feature of this program will be, saying which one is not there yet. */
export function Placeholder({ name, onClose, children }: PlaceholderProps) {
  return (
    <section className="placeholder" data-role="placeholder" data-feature={name}>
      <h2>{name}</h2>
      <p>{translate("Questa parte non è ancora disponibile in questa versione di Zunta.")}</p>
      {children}
      {onClose && (
        <button type="button" onClick={onClose} autoFocus>
          {translate("Chiudi")}
        </button>
      )}
    </section>
  );
}
