// "Proprietà elemento": the fields of the one selected element, by kind.
import { markForTranslation, translate } from "../../i18n";
import { BOX_KINDS, ELEMENT_DEFAULTS, type DrawingElement } from "../../library/deviceDrawing";
import type { PortTypeTable } from "../../library/signalTypes";
import type { Port } from "../../model/records";
import { BORDER_PRESETS, borderFromMm, borderMm, boxFieldFraction, boxFieldValue, matchingPreset, type BoxField } from "./editorModel";
import { ColorField, NumberField } from "./fields";

export interface ElementPropertiesProps {
  element: DrawingElement;
  box: { widthMm: number; heightMm: number };
  top: boolean;
  ports: readonly Port[];
  signalTypes: PortTypeTable;
  /** Only inside a project. */
  onOpenPortShape: ((signalTypeId: string) => void) | null;
  /** `fields` names what changed, so quick edits of the same fields merge into one undo step. */
  onPatch(patch: Record<string, unknown>, fields: string): void;
  onDelete(): void;
}

const BOX_LABELS: Record<BoxField, string> = { x: markForTranslation("X"), y: markForTranslation("Y"), w: markForTranslation("Larghezza"), h: markForTranslation("Altezza") };

export function ElementProperties({ element, box, top, ports, signalTypes, onOpenPortShape, onPatch, onDelete }: ElementPropertiesProps) {
  const e = element as DrawingElement & Record<string, unknown>;
  const unit = top ? "u" : "mm";
  const set = (member: string) => (value: unknown) => onPatch({ [member]: value }, member);
  const colour = (member: string, label: string, fallback: string, allowNone = true) => (
    <ColorField key={member} label={label} value={e[member] as string | undefined} fallback={fallback} allowNone={allowNone} onChange={set(member)} />
  );
  const num = (member: string, label: string, min: number, max: number, step: number, fallback = 0) => (
    <NumberField key={member} label={label} value={typeof e[member] === "number" ? (e[member]) : fallback} min={min} max={max} step={step} onChange={set(member)} />
  );
  const borderWidth = () => {
    const mm = borderMm(e.strokeWidth as number | undefined, box.heightMm);
    const preset = matchingPreset(mm);
    return (
      <div className="editor-border-width" key="border">
        <NumberField label={translate("Spessore bordo (mm)")} value={mm} min={0} max={10} step={0.05} digits={2} onChange={(value) => onPatch({ strokeWidth: borderFromMm(value, box.heightMm) }, "strokeWidth")} />
        <div className="editor-presets">
          {BORDER_PRESETS.map((entry) => (
            <button key={entry.mm} type="button" aria-pressed={preset === entry.mm} onClick={() => onPatch({ strokeWidth: borderFromMm(entry.mm, box.heightMm) }, "strokeWidth")}>
              {/* i18n-marked: the labels of BORDER_PRESETS */}
              {translate(entry.label)}
            </button>
          ))}
        </div>
      </div>
    );
  };

  const fields: React.ReactNode[] = [];
  if (BOX_KINDS.has(element.kind)) {
    for (const field of ["x", "y", "w", "h"] as const) {
      fields.push(
        <NumberField
          key={field}
          // i18n-marked: the labels of BOX_LABELS
          label={`${translate(BOX_LABELS[field])} (${unit})`}
          value={boxFieldValue(e as { x: number; y: number; w: number; h: number }, field, box)}
          min={field === "x" || field === "y" ? 0 : 0.1}
          step={0.5}
          digits={1}
          onChange={(value) => onPatch({ [field]: boxFieldFraction(field, value, box) }, field)}
        />,
      );
    }
  }
  switch (element.kind) {
    case "vent-grille":
      fields.push(colour("color", translate("Fori"), "#0b1120"), colour("stroke", translate("Bordo fori"), "#475569"));
      fields.push(num("rows", translate("Righe"), 1, 60, 1, 4), num("cols", translate("Colonne"), 1, 200, 1, 12), num("holeRatio", translate("Dim. foro (quota della cella)"), 0.05, 1, 0.05, 0.6));
      fields.push(
        <label key="stagger" className="editor-field">
          <input type="checkbox" checked={e.stagger === true} onChange={(event) => onPatch({ stagger: event.target.checked }, "stagger")} />
          {translate("Fori sfalsati (righe alterne)")}
        </label>,
      );
      fields.push(num("strokeWidth", translate("Spess. bordo"), 0, 0.05, 0.002, 0.008));
      break;
    case "vent-slots":
      fields.push(colour("color", translate("Fori"), "#0b1120"), colour("stroke", translate("Bordo fori"), "#475569"));
      fields.push(num("count", translate("N. feritoie"), 1, 100, 1, 8), num("slotRatio", translate("Spessore (quota del passo)"), 0.05, 0.95, 0.05, 0.45));
      fields.push(
        <div key="orientation" className="editor-segmented">
          <button type="button" aria-pressed={e.orientation !== "horizontal"} onClick={() => onPatch({ orientation: "vertical" }, "orientation")}>
            {translate("▮▮▮ Verticali")}
          </button>
          <button type="button" aria-pressed={e.orientation === "horizontal"} onClick={() => onPatch({ orientation: "horizontal" }, "orientation")}>
            {translate("☰ Orizzontali")}
          </button>
        </div>,
      );
      fields.push(num("strokeWidth", translate("Spess. bordo"), 0, 0.05, 0.002, 0.008));
      break;
    case "power-symbol":
      fields.push(colour("color", translate("Fondo tasto"), "#1e293b"), colour("stroke", translate("Simbolo"), "#e2e8f0"));
      break;
    case "port": {
      const port = ports.find((candidate) => candidate.id === element.portId);
      const type = port ? signalTypes.get(port.type) : null;
      fields.push(
        <p key="port" className="editor-port-name">
          {translate("Porta:")} <strong>{port?.label ?? element.portId}</strong>
        </p>,
      );
      if (port && type && onOpenPortShape) {
        fields.push(
          <div key="shape" className="editor-port-shape">
            <button type="button" onClick={() => onOpenPortShape(type.id)}>
              {translate("✎ Modifica forma porta ({0})", [type.shortLabel ?? type.label])}
            </button>
            <p className="editor-note">{translate("La forma è condivisa da tutte le porte {0} del progetto, non solo questa.", [type.shortLabel ?? type.label])}</p>
          </div>,
        );
      }
      fields.push(
        <button key="remove" type="button" onClick={onDelete}>
          {translate("✕ Rimuovi dal disegno")}
        </button>,
      );
      break;
    }
    case "led":
      fields.push(colour("color", translate("Colore"), "#22c55e", false), num("size", translate("Dimensione"), 0.02, 0.3, 0.01, 0.08));
      break;
    case "text":
      fields.push(
        <label key="text" className="editor-field">
          <span>{translate("Testo")}</span>
          <input type="text" value={typeof e.text === "string" ? e.text : ""} onChange={(event) => onPatch({ text: event.target.value }, "text")} />
        </label>,
      );
      fields.push(colour("color", translate("Colore"), "#e2e8f0", false), num("size", translate("Dim. font"), 0.03, 0.3, 0.01, 0.09));
      fields.push(<h4 key="bg">{translate("Sfondo etichetta")}</h4>, colour("bgColor", translate("Riempimento"), "#0f172a"), colour("bgBorderColor", translate("Bordo"), "#64748b"));
      if (typeof e.bgBorderColor === "string" && e.bgBorderColor !== "none") fields.push(num("bgBorderWidth", translate("Spessore bordo"), 0, 0.05, 0.002, 0.01));
      break;
    case "rect":
      fields.push(colour("color", translate("Riempimento"), "#1e293b"), colour("stroke", translate("Bordo"), "#64748b"), borderWidth(), num("rx", translate("Angoli"), 0, 0.5, 0.01, 0));
      break;
    case "triangle":
      fields.push(colour("color", translate("Riempimento"), "#1e293b"), colour("stroke", translate("Bordo"), "#64748b"), borderWidth());
      break;
    case "circle":
      fields.push(colour("color", translate("Riempimento"), "#1e293b"), colour("stroke", translate("Bordo"), "#64748b"), borderWidth(), num("r", translate("Raggio"), 0.02, 0.4, 0.01, 0.1));
      break;
    case "line":
    case "polyline":
      fields.push(colour("color", translate("Colore"), ELEMENT_DEFAULTS.line.color!, false), num("strokeWidth", translate("Spessore"), 0.005, 0.06, 0.005, 0.02));
      if (element.kind === "polyline") {
        const points = element.points;
        fields.push(
          <label key="closed" className="editor-field">
            <input type="checkbox" checked={element.closed === true} onChange={(event) => onPatch({ closed: event.target.checked }, "closed")} />
            {translate("Traccia chiusa (unisce l'ultimo punto al primo)")}
          </label>,
          <ul key="points" className="editor-points">
            {points.map((point, i) => (
              <li key={i}>
                {translate("Punto {0}: {1}, {2}", [String(i + 1), point.x.toFixed(2), point.y.toFixed(2)])}
                {points.length > 2 && (
                  <button type="button" aria-label={translate("Rimuovi")} onClick={() => onPatch({ points: points.filter((_, j) => j !== i) }, "points")}>
                    ✕
                  </button>
                )}
              </li>
            ))}
          </ul>,
          <button
            key="add-point"
            type="button"
            onClick={() => {
              const a = points[points.length - 2] ?? points[0] ?? { x: 0.5, y: 0.5 };
              const b = points[points.length - 1] ?? a;
              onPatch({ points: [...points, { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 + 0.05 }] }, "points");
            }}
          >
            {translate("+ Aggiungi punto")}
          </button>,
        );
      }
      break;
    default:
      break;
  }
  return (
    <div className="editor-properties" data-role="element-properties" data-kind={element.kind}>
      {fields}
      <button type="button" className="danger" onClick={onDelete}>
        {translate("Elimina")}
      </button>
    </div>
  );
}
