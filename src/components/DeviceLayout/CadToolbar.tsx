// The CAD toolbar in the canvas corner while a drawing is active: grid, snapping, rotation step,
// the kind of new dimensions, the selection count and the commands on the selection.
import { translate, translatePlural } from "../../i18n";
import type { CadController } from "../../planModel/controller";
import type { CadCommand, CadCommandArguments } from "../../planModel/commands";
import { ANGLE_STEPS, type CadSettings } from "../../planModel/settings";
import "./deviceLayout.css";

export const GRID_STEPS_MM = [10, 50, 100, 250, 500, 1000] as const;

type SnapToggle = "snapEnabled" | "snapGrid" | "snapObjects" | "snapKeyPoints" | "snapIntersections";

function gridStepLabel(value: number, calibrated: boolean): string {
  if (!calibrated) return `${value} u`;
  return value === 1000 ? "1 m" : translate("{0} mm", [value]);
}

interface ButtonSpec<C extends CadCommand = CadCommand> {
  text: string;
  title: string;
  command: C;
  argument?: CadCommandArguments[C];
  /** Least selection size that enables it. */
  min: number;
  needsClipboard?: boolean;
  testId: string;
}

function buttons(): ButtonSpec[] {
  return [
    { text: "⧉", title: translate("Duplica (Ctrl/Cmd+D)"), command: "duplicate", min: 1, testId: "cad-duplicate" },
    { text: translate("Copia"), title: translate("Copia (Ctrl/Cmd+C)"), command: "copy", min: 1, testId: "cad-copy" },
    { text: translate("Incolla"), title: translate("Incolla (Ctrl/Cmd+V)"), command: "paste", min: 0, needsClipboard: true, testId: "cad-paste" },
    { text: "⟳ 90°", title: translate("Ruota di 90°"), command: "rotate", argument: 90, min: 1, testId: "cad-rotate-90" },
    { text: "⟳ 45°", title: translate("Ruota di 45°"), command: "rotate", argument: 45, min: 1, testId: "cad-rotate-45" },
    { text: "🗑", title: translate("Elimina (Canc): quote eliminate, dispositivi tolti dal disegno"), command: "delete", min: 1, testId: "cad-delete" },
    { text: "⇋", title: translate("Specchia orizzontalmente"), command: "mirror", argument: "horizontal", min: 1, testId: "cad-mirror-h" },
    { text: "⇵", title: translate("Specchia verticalmente"), command: "mirror", argument: "vertical", min: 1, testId: "cad-mirror-v" },
    { text: "⇤", title: translate("Allinea a sinistra"), command: "align", argument: "left", min: 2, testId: "cad-align-left" },
    { text: "↔", title: translate("Allinea al centro orizzontale"), command: "align", argument: "centerX", min: 2, testId: "cad-align-center-x" },
    { text: "⇥", title: translate("Allinea a destra"), command: "align", argument: "right", min: 2, testId: "cad-align-right" },
    { text: "⤒", title: translate("Allinea in alto"), command: "align", argument: "top", min: 2, testId: "cad-align-top" },
    { text: "↕", title: translate("Allinea al centro verticale"), command: "align", argument: "centerY", min: 2, testId: "cad-align-center-y" },
    { text: "⤓", title: translate("Allinea in basso"), command: "align", argument: "bottom", min: 2, testId: "cad-align-bottom" },
    { text: "⋯", title: translate("Distribuisci orizzontalmente"), command: "distribute", argument: "x", min: 3, testId: "cad-distribute-x" },
    { text: "⋮", title: translate("Distribuisci verticalmente"), command: "distribute", argument: "y", min: 3, testId: "cad-distribute-y" },
    { text: translate("Davanti"), title: translate("Porta in primo piano"), command: "order", argument: "front", min: 1, testId: "cad-order-front" },
    { text: translate("Dietro"), title: translate("Porta in secondo piano"), command: "order", argument: "back", min: 1, testId: "cad-order-back" },
    { text: "▲", title: translate("Porta avanti"), command: "order", argument: "forward", min: 1, testId: "cad-order-forward" },
    { text: "▼", title: translate("Porta indietro"), command: "order", argument: "backward", min: 1, testId: "cad-order-backward" },
  ];
}

export function CadToolbar({ controller }: { controller: CadController }) {
  const { settings } = controller;
  const calibrated = controller.mmPerUnit !== null;
  const count = controller.selection.length;
  const set = (patch: Partial<CadSettings>) => controller.setSettings(patch);
  const toggle = (key: SnapToggle | "gridVisible", text: string, title: string) => (
    <button type="button" className="cad-toggle" aria-pressed={settings[key]} title={title} data-testid={`cad-${key}`} onClick={() => set({ [key]: !settings[key] })}>
      {text}
    </button>
  );
  const steps: number[] = GRID_STEPS_MM.includes(settings.gridStepMm as (typeof GRID_STEPS_MM)[number]) ? [...GRID_STEPS_MM] : [...GRID_STEPS_MM, settings.gridStepMm].sort((a, b) => a - b);
  return (
    <div className="cad-toolbar" role="toolbar" data-testid="cad-toolbar">
      {toggle("gridVisible", translate("Griglia"), translate("Mostra / nascondi la griglia"))}
      <select
        aria-label={translate("Passo della griglia")}
        title={calibrated ? translate("Passo della griglia (mm)") : translate("Passo della griglia (unità del disegno: il disegno non è calibrato)")}
        data-testid="cad-grid-step"
        value={settings.gridStepMm}
        onChange={(event) => set({ gridStepMm: Number(event.target.value) })}
      >
        {steps.map((value) => (
          <option key={value} value={value}>
            {gridStepLabel(value, calibrated)}
          </option>
        ))}
      </select>
      {toggle("snapEnabled", translate("Snap"), translate("Snap attivo / disattivo (tutti i tipi)"))}
      {toggle("snapGrid", translate("Snap griglia"), translate("Snap alla griglia"))}
      {toggle("snapObjects", translate("Snap oggetti"), translate("Snap a bordi e centri degli altri oggetti"))}
      {toggle("snapKeyPoints", translate("Snap punti"), translate("Snap a spigoli, punti medi e centri degli altri oggetti"))}
      {toggle("snapIntersections", translate("Intersezioni"), translate("Snap alle intersezioni tra i bordi degli oggetti"))}
      <select
        aria-label={translate("Passo di rotazione")}
        title={translate("Passo dello snap di rotazione (maniglia gialla; Alt = libera)")}
        data-testid="cad-angle-step"
        value={settings.angleStep}
        onChange={(event) => set({ angleStep: Number(event.target.value) as CadSettings["angleStep"] })}
      >
        {ANGLE_STEPS.map((value) => (
          <option key={value} value={value}>
            {value === 0 ? translate("∠ libero") : `∠ ${value}°`}
          </option>
        ))}
      </select>
      <select
        aria-label={translate("Tipo delle nuove quote")}
        title={translate("Tipo delle nuove quote")}
        data-testid="cad-dimension-kind"
        value={settings.dimensionKind}
        onChange={(event) => set({ dimensionKind: event.target.value as CadSettings["dimensionKind"] })}
      >
        <option value="">{translate("Quota auto")}</option>
        <option value="aligned">{translate("Allineata")}</option>
        <option value="horizontal">{translate("Orizzontale")}</option>
        <option value="vertical">{translate("Verticale")}</option>
      </select>
      <span className="cad-count" data-testid="cad-selection-count">
        {count === 0 ? translate("Nessuna selezione") : translatePlural(count, "{n} selezionato", "{n} selezionati")}
      </span>
      {buttons().map((spec) => (
        <button
          key={spec.testId}
          type="button"
          className="cad-button"
          title={spec.title}
          data-testid={spec.testId}
          disabled={spec.needsClipboard ? !controller.hasClipboard : count < spec.min}
          onClick={() => controller.run(spec.command, spec.argument)}
        >
          {spec.text}
        </button>
      ))}
    </div>
  );
}
