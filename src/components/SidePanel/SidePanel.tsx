// The collapsible side panel of the workspace and of the views with side columns. On narrow screens
// it waits behind a trigger and opens over the content; on wide screens it stands beside the
// content and, when the view allows, collapses to a rail.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { translate } from "../../i18n";
import { useMediaQuery } from "../useMediaQuery";
import { INITIAL_SIDE_PANEL, inputsChanged, sidePanelReducer, type SidePanelEvent, type SidePanelInputs } from "./sidePanelState";

/** Below this width the side panels hide behind their triggers. */
export const NARROW_PANELS_QUERY = "(max-width: 1100px)";

export interface SidePanelProps {
  /** Shown on the trigger and in the accessible names. */
  label: string;
  side: "left" | "right";
  resetKey?: unknown;
  openSignal?: unknown;
  desktopCollapsible?: boolean;
  className?: string;
  children?: ReactNode;
}

export function SidePanel({ label, side, resetKey = null, openSignal = null, desktopCollapsible = false, className, children }: SidePanelProps) {
  const narrow = useMediaQuery(NARROW_PANELS_QUERY);
  const [state, setState] = useState(INITIAL_SIDE_PANEL);
  const [inputs, setInputs] = useState<SidePanelInputs>({ resetKey, openSignal });
  const trigger = useRef<HTMLButtonElement>(null);
  const apply = (event: SidePanelEvent) => setState((was) => sidePanelReducer(was, event));

  // The host's inputs are followed while rendering, so the panel never shows a stale state.
  if (!Object.is(inputs.resetKey, resetKey) || !Object.is(inputs.openSignal, openSignal)) {
    setInputs({ resetKey, openSignal });
    setState(inputsChanged(state, inputs, { resetKey, openSignal }));
  }

  const openSide = side === "left" ? "☰" : "☷";
  const collapseArrow = side === "left" ? "◂" : "▸";
  const expandArrow = side === "left" ? "▸" : "◂";
  const classes = ["side-panel", `side-panel-${side}`, className].filter(Boolean).join(" ");

  const close = () => {
    apply("close");
    trigger.current?.focus();
  };

  useEffect(() => {
    if (!narrow || !state.open) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      setState((was) => sidePanelReducer(was, "close"));
      trigger.current?.focus();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [narrow, state.open]);

  if (narrow) {
    return (
      <>
        <button
          ref={trigger}
          type="button"
          className={`side-panel-trigger side-panel-trigger-${side}`}
          aria-label={translate("Apri {0}", [label])}
          aria-expanded={state.open}
          onClick={() => apply("open")}
        >
          <span aria-hidden="true">{openSide}</span> {label}
        </button>
        {state.open && (
          <>
            <div className="side-panel-backdrop" onClick={close} />
            <aside className={`${classes} side-panel-overlay`} aria-label={label}>
              <button type="button" className="side-panel-close" onClick={close}>
                {translate("Chiudi {0} ×", [label])}
              </button>
              {children}
            </aside>
          </>
        )}
      </>
    );
  }

  if (desktopCollapsible && state.collapsed) {
    return (
      <aside className={`${classes} side-panel-rail`} aria-label={label}>
        <button type="button" aria-label={translate("Apri {0}", [label])} onClick={() => apply("expand")}>
          <span aria-hidden="true">{expandArrow}</span> <span className="side-panel-rail-label">{label}</span>
        </button>
      </aside>
    );
  }

  return (
    <aside className={classes} aria-label={label}>
      {desktopCollapsible && (
        <button type="button" className="side-panel-collapse" onClick={() => apply("collapse")}>
          {side === "left" ? `${collapseArrow} ` : ""}
          {translate("Chiudi {0}", [label])}
          {side === "right" ? ` ${collapseArrow}` : ""}
        </button>
      )}
      {children}
    </aside>
  );
}
