// Status chips and dots in the one tone vocabulary.
import type { ReactNode } from "react";
import { translate } from "../../i18n";
import type { Tone } from "../../utils/vocabulary";
import "./commissioning.css";

export function Chip({ tone = "none", children, title }: { tone?: Tone; children: ReactNode; title?: string }) {
  return (
    <span className={`chip tone-${tone}`} title={title}>
      {children}
    </span>
  );
}

export function StatusDot({ tone = "none", label }: { tone?: Tone; label: string }) {
  return (
    <span className="status-dot-line">
      <span className={`status-dot tone-${tone}`} aria-hidden="true" />
      {label}
    </span>
  );
}

export function StageDots({ dots }: { dots: readonly { key: string; label: string; filled: boolean }[] }) {
  return (
    <span className="stage-dots">
      {dots.map((dot) => (
        // i18n-marked: the labels of DEVICE_STAGES and CABLE_STAGES
        <span key={dot.key} className={dot.filled ? "stage-dot filled" : "stage-dot"} title={translate(dot.label)} data-stage={dot.key} data-filled={dot.filled} />
      ))}
    </span>
  );
}
