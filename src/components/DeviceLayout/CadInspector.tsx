// The CAD inspector over the canvas while something is selected: position, size, depth and
// rotation of the selection, and a single dimension's own settings. Values are shown in mm on a
// calibrated drawing, in drawing units otherwise.
import { useState } from "react";
import { translate, translateInContext, translatePlural } from "../../i18n";
import type { CadController } from "../../planModel/controller";
import { boundsCenter, isRect, jointBounds } from "../../planModel/geometry";
import { itemBounds, kindWord } from "../../planModel/items";
import { dimensionLabel, DIMENSION_KINDS, DIMENSION_UNIT_MM, type DimensionKind, type DimensionRecord, type DimensionUnit } from "../../stores/dimensions";
import { NumberField } from "./NumberField";
import "./deviceLayout.css";

type Reference = "topLeft" | "center";

function DimensionText({ dimension, controller }: { dimension: DimensionRecord; controller: CadController }) {
  const [text, setText] = useState<string | null>(null);
  const commit = () => {
    if (text === null) return;
    setText(null);
    const next = text.trim() === "" ? null : text;
    if (next !== dimension.text) controller.updateDimension(dimension.id, { text: next });
  };
  return (
    <input
      type="text"
      aria-label={translate("Testo della quota")}
      title={translate("Testo della quota")}
      placeholder={translate("Testo (vuoto = misura; <> = misura)")}
      data-testid="cad-dimension-text"
      value={text ?? dimension.text ?? ""}
      onChange={(event) => setText(event.target.value)}
      onBlur={commit}
    />
  );
}

function DimensionFields({ dimension, controller }: { dimension: DimensionRecord; controller: CadController }) {
  const factor = controller.mmPerUnit ?? 1;
  const unit = controller.mmPerUnit !== null ? "mm" : "u";
  const kinds: Record<DimensionKind, string> = { aligned: translate("Allineata"), horizontal: translate("Orizzontale"), vertical: translate("Verticale") };
  return (
    <div className="cad-inspector-row" data-testid="cad-dimension">
      <span data-testid="cad-dimension-label">{dimensionLabel(dimension, controller.mmPerUnit)}</span>
      <select aria-label={translate("Tipo di quota")} title={translate("Tipo di quota")} value={dimension.kind} onChange={(event) => controller.updateDimension(dimension.id, { kind: event.target.value as DimensionKind })}>
        {DIMENSION_KINDS.map((kind) => (
          <option key={kind} value={kind}>
            {kinds[kind]}
          </option>
        ))}
      </select>
      <select aria-label={translate("Unità della quota")} title={translate("Unità della quota")} value={dimension.unit} onChange={(event) => controller.updateDimension(dimension.id, { unit: event.target.value as DimensionUnit })}>
        {(Object.keys(DIMENSION_UNIT_MM) as DimensionUnit[]).map((entry) => (
          <option key={entry} value={entry}>
            {entry}
          </option>
        ))}
      </select>
      <select
        aria-label={translate("Decimali della quota")}
        title={translate("Decimali della quota")}
        value={dimension.precision}
        onChange={(event) => controller.updateDimension(dimension.id, { precision: Number(event.target.value) })}
      >
        {[0, 1, 2, 3].map((decimals) => (
          <option key={decimals} value={decimals}>
            {translate("{0} dec.", [decimals])}
          </option>
        ))}
      </select>
      <label className="cad-field">
        <span>↕</span>
        <NumberField
          label="↕"
          title={translate("Distanza della linea di quota ({0})", [unit])}
          value={dimension.offset * factor}
          onCommit={(value) => controller.updateDimension(dimension.id, { offset: value / factor })}
        />
      </label>
      <DimensionText key={`${dimension.id}:${dimension.text ?? ""}`} dimension={dimension} controller={controller} />
    </div>
  );
}

export function CadInspector({ controller }: { controller: CadController }) {
  const [reference, setReference] = useState<Reference>("topLeft");
  const [lock, setLock] = useState(false);
  const items = controller.selectedItems;
  if (items.length === 0) return null;
  const factor = controller.mmPerUnit ?? 1;
  const unit = controller.mmPerUnit !== null ? "mm" : "u";
  const only = items.length === 1 ? items[0]! : null;
  const bounds = jointBounds(items.map(itemBounds))!;
  const point = reference === "center" ? boundsCenter(bounds) : { x: bounds.minX, y: bounds.minY };
  const canMove = items.every((item) => item.caps.has("move"));
  const canResize = items.every((item) => item.caps.has("resize"));
  const canRotate = items.some((item) => item.caps.has("rotate"));
  const rect = only && isRect(only.geometry) ? only.geometry : null;
  const width = rect ? rect.width : bounds.maxX - bounds.minX;
  const height = rect ? rect.height : bounds.maxY - bounds.minY;
  const title = only ? `${only.label} · ${kindWord(only.kind)}` : translatePlural(items.length, "{n} oggetto", "{n} oggetti");
  const position = (axis: "x" | "y") => (value: number) => controller.run("setPosition", { target: { [axis]: value / factor }, anchor: reference });
  const size = (axis: "width" | "height") => (value: number) => controller.run("setSize", { [axis]: value / factor, lock });
  const singleRotatable = only && rect && only.caps.has("rotate") ? rect : null;
  return (
    <div className="cad-inspector" data-testid="cad-inspector">
      <div className="cad-inspector-title" data-testid="cad-inspector-title">
        {title}
      </div>
      <div className="cad-inspector-row">
        <select aria-label={translate("Riferimento")} title={translate("Riferimento")} data-testid="cad-reference" value={reference} onChange={(event) => setReference(event.target.value as Reference)}>
          <option value="topLeft">{translate("Angolo")}</option>
          <option value="center">{translate("Centro")}</option>
        </select>
        <span className="cad-unit" data-testid="cad-unit">
          {unit}
        </span>
      </div>
      <div className="cad-inspector-row">
        <label className="cad-field">
          <span>X</span>
          <NumberField label="X" testId="cad-x" value={point.x * factor} disabled={!canMove} onCommit={position("x")} />
        </label>
        <label className="cad-field">
          <span>Y</span>
          <NumberField label="Y" testId="cad-y" value={point.y * factor} disabled={!canMove} onCommit={position("y")} />
        </label>
      </div>
      <div className="cad-inspector-row">
        <label className="cad-field">
          <span>{translateInContext("cad-abbr", "L")}</span>
          <NumberField
            label={translateInContext("cad-abbr", "L")}
            title={translate("Larghezza ({0})", [unit])}
            testId="cad-width"
            value={width * factor}
            disabled={!canResize}
            onCommit={size("width")}
          />
        </label>
        <label className="cad-field">
          <span>{translateInContext("cad-abbr", "A")}</span>
          <NumberField
            label={translateInContext("cad-abbr", "A")}
            title={translate("Altezza ({0})", [unit])}
            testId="cad-height"
            value={height * factor}
            disabled={!canResize}
            onCommit={size("height")}
          />
        </label>
        <label className="cad-field">
          <input type="checkbox" data-testid="cad-lock" checked={lock} disabled={!canResize} onChange={(event) => setLock(event.target.checked)} />
          <span>{translate("Proporzioni")}</span>
        </label>
      </div>
      {only?.kind === "device" && (
        <div className="cad-inspector-row">
          <label className="cad-field">
            <span>{translateInContext("cad-abbr", "P")}</span>
            <NumberField
              label={translateInContext("cad-abbr", "P")}
              title={translate("Profondità (mm) — dato tecnico, non disegnato in pianta")}
              testId="cad-depth"
              value={rect?.depth ?? null}
              onCommit={(value) => controller.run("setDepth", value)}
            />
          </label>
        </div>
      )}
      <div className="cad-inspector-row">
        <label className="cad-field">
          <span>∠</span>
          {singleRotatable ? (
            <>
              <NumberField
                label="∠"
                title={translate("Rotazione (gradi, senso orario)")}
                testId="cad-rotation"
                value={singleRotatable.rotation}
                onCommit={(value) => controller.run("setRotation", value)}
              />
              <span>°</span>
            </>
          ) : (
            <>
              <NumberField
                label="∠"
                title={translate("Ruota la selezione di… (gradi, senso orario)")}
                testId="cad-rotate-by"
                value={null}
                disabled={!canRotate}
                onCommit={(value) => controller.run("rotate", value)}
              />
              <span>{translate("° (ruota di)")}</span>
            </>
          )}
        </label>
      </div>
      {only?.kind === "dimension" && <DimensionFields dimension={only.ref as DimensionRecord} controller={controller} />}
    </div>
  );
}
