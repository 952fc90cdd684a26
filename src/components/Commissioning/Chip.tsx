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

/** The stages as one run of ● (reached) and ○ (not yet), each stage named in the title. */
export function StageDots({ dots }: { dots: readonly { key: string; label: string; filled: boolean }[] }) {
  // i18n-marked: the labels of DEVICE_STAGES and CABLE_STAGES
  const title = dots.map((dot) => `${translate(dot.label)} ${dot.filled ? "✓" : "—"}`).join(" · ");
  return (
    <span className="stage-dots" title={title} data-filled={dots.map((dot) => (dot.filled ? "1" : "0")).join("")}>
      {dots.map((dot) => (dot.filled ? "●" : "○")).join("")}
    </span>
  );
}
