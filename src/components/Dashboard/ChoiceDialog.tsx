// A titled question with its own buttons (the newer-version question, the save conflict).
import { useEffect, type ReactNode } from "react";
import "./sections.css";

export interface Choice {
  label: string;
  run(): void;
  primary?: boolean;
  destructive?: boolean;
  disabled?: boolean;
}

export interface ChoiceDialogProps {
  title: string;
  role: string;
  children: ReactNode;
  choices: readonly Choice[];
  /** Escape and the backdrop. */
  onCancel(): void;
}

export function ChoiceDialog({ title, role, children, choices, onCancel }: ChoiceDialogProps) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onCancel();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [onCancel]);
  return (
    <div className="modal-backdrop" onPointerDown={(event) => event.target === event.currentTarget && onCancel()}>
      <div className="modal-card" role="dialog" aria-modal="true" aria-label={title} data-role={role}>
        <h2>{title}</h2>
        {children}
        <div className="section-buttons">
          {choices.map((choice) => (
            <button
              key={choice.label}
              type="button"
              className={choice.primary ? "primary" : choice.destructive ? "danger" : undefined}
              disabled={choice.disabled}
              onClick={choice.run}
            >
              {choice.label}
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}
