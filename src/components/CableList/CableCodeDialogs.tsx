// The code format dialog (classic format, local tag, triciclo, composable template) and the
// regeneration dialog. Every change is stored at once through the project hook; codes change only
// when a regeneration is confirmed.
import { useMemo, useState } from "react";
import { markForTranslation, translate } from "../../i18n";
import type { CableCodeTemplate, CodeFormatPart } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { useFloors, usePhysicalCableTypes, useZones } from "../../stores/hooks";
import { CODE_FORMAT_SOURCES, CODE_FORMAT_STYLES, codeFormatExample } from "../../utils/cableCodes";
import {
  CODE_TOKENS,
  defaultCodeTemplate,
  planCodeRegeneration,
  previewTemplateCode,
  tokenLabel,
  validateCodeTemplate,
  type CodeRegenerationPlan,
  type CodeSettingsInput,
} from "../../utils/cableCodeTemplates";
import { Modal } from "./CableListDialogs";
import { codeFormatCloseOutcome, codeSettingsText, regenerationSummary } from "./codeFormatRules";

const SEPARATOR_OPTIONS = [
  { value: "-", label: markForTranslation("trattino  -") },
  { value: "_", label: markForTranslation("underscore  _") },
  { value: "/", label: markForTranslation("barra  /") },
  { value: ".", label: markForTranslation("punto  .") },
  { value: "", label: markForTranslation("nessuno") },
] as const;

function optionLabel(label: string): string {
  // i18n-marked: the labels of CODE_FORMAT_SOURCES, CODE_FORMAT_STYLES and SEPARATOR_OPTIONS
  return translate(label);
}

function moved<T>(list: readonly T[], i: number, by: number): T[] {
  const next = [...list];
  const [entry] = next.splice(i, 1);
  next.splice(i + by, 0, entry!);
  return next;
}

/** A plan over the project's cables for its current code settings. */
function useRegenerationPlan(): () => CodeRegenerationPlan {
  const project = useProject();
  const zones = useZones();
  const floors = useFloors();
  const cableTypes = usePhysicalCableTypes();
  return () =>
    planCodeRegeneration({
      connections: project.connections,
      devices: project.devices,
      zonesCatalog: zones,
      floorsCatalog: floors,
      cableTypes,
      settings: settingsOf(project),
    });
}

function settingsOf(project: CodeSettingsInput): CodeSettingsInput {
  const { cableCodeTemplate, cableNumberingMode, localCableTagEnabled, codeFormat, tricicloBlockSize } = project;
  return { cableCodeTemplate, cableNumberingMode, localCableTagEnabled, codeFormat, tricicloBlockSize };
}

export function CodeFormatDialog({ onClose }: { onClose(): void }) {
  const project = useProject();
  const plan = useRegenerationPlan();
  const [opened] = useState(() => codeSettingsText(settingsOf(project)));
  const [prompt, setPrompt] = useState<string[] | null>(null);
  const [regeneration, setRegeneration] = useState<{ plan: CodeRegenerationPlan; closesFormat: boolean } | null>(null);
  const [blockText, setBlockText] = useState(String(project.tricicloBlockSize));
  const parts = project.codeFormat;
  const template = project.cableCodeTemplate;
  const triciclo = project.cableNumberingMode === "triciclo";

  const requestClose = () => {
    const outcome = codeFormatCloseOutcome(opened, settingsOf(project), plan);
    if (outcome.kind === "close") onClose();
    else setPrompt(outcome.lines);
  };
  const setParts = (next: readonly CodeFormatPart[]) => project.setCodeFormat(next);

  if (regeneration) {
    return (
      <RegenerationDialog
        plan={regeneration.plan}
        onCancel={() => setRegeneration(null)}
        onApply={() => {
          project.applyCableCodeRegenerationPlan(regeneration.plan as unknown as Record<string, unknown>);
          if (regeneration.closesFormat) onClose();
          else setRegeneration(null);
        }}
      />
    );
  }
  if (prompt) {
    return (
      <Modal title={translate("Formato sigla modificato")} role="code-format-prompt" onClose={() => setPrompt(null)}>
        {prompt.map((line) => (
          <p key={line}>{line}</p>
        ))}
        <div className="dialog-buttons">
          <button type="button" data-role="apply-new-only" onClick={onClose}>
            {translate("Applica solo ai nuovi cavi")}
          </button>
          <button
            type="button"
            data-role="prompt-regenerate"
            onClick={() => {
              setPrompt(null);
              setRegeneration({ plan: plan(), closesFormat: true });
            }}
          >
            {translate("Rigenera anche le sigle esistenti…")}
          </button>
        </div>
      </Modal>
    );
  }
  return (
    <Modal title={translate("Formato sigla cavi")} role="code-format-dialog" onClose={requestClose}>
      <p className="muted">
        {translate(
          'La sigla di un cavo (la parte prima del numero, es. "LDBA" in "LDBA-01") si compone da questi elementi, nell\'ordine mostrato. Aggiungi, rimuovi o riordina gli elementi, e scegli per ciascuno se usare le iniziali, solo la prima lettera, o un codice manuale (impostato su zone/piani in "Progetto · Zone"). Le modifiche valgono per i nuovi cavi: le sigle già assegnate restano invariate finché non scegli esplicitamente "Rigenera sigle esistenti…".',
        )}
      </p>
      <section>
        <h4>{translate('Etichetta locale ("-S-")')}</h4>
        <p className="muted">{translate('I cavi locali (stessa zona) ricevono il tag "-S-" nel codice.')}</p>
        <button type="button" data-role="local-tag" aria-pressed={project.localCableTagEnabled} onClick={() => project.setLocalCableTagEnabled(!project.localCableTagEnabled)}>
          {project.localCableTagEnabled ? "ON" : "OFF"}
        </button>
      </section>
      <section>
        <h4>{translate("Numerazione a triciclo")}</h4>
        <p className="muted">{translate("Ogni zona ha un blocco di numeri riservato, univoco in tutto il progetto, invece di ripartire da 01 in ogni zona.")}</p>
        <button type="button" data-role="numbering-mode" aria-pressed={triciclo} onClick={() => project.setCableNumberingMode(triciclo ? "zone" : "triciclo")}>
          {triciclo ? translate("Triciclo") : translate("Per zona")}
        </button>
        {triciclo && (
          <label className="field-row">
            {translate("Numeri riservati per zona")}
            <input
              type="number"
              min={1}
              step={1}
              value={blockText}
              onChange={(event) => {
                setBlockText(event.target.value);
                const size = Number(event.target.value);
                if (/^\d+$/.test(event.target.value.trim()) && size >= 1) project.setTricicloBlockSize(size);
              }}
            />
          </label>
        )}
      </section>
      <section data-role="format-parts">
        {parts.length === 0 && <p className="muted">{translate('Nessun elemento — ogni cavo si chiamerà solo "-01", "-02"...')}</p>}
        <ol className="plain">
          {parts.map((part, i) => (
            <li key={i} className="rule-row">
              <select value={part.source} aria-label={translate("Origine")} onChange={(event) => setParts(parts.map((entry, at) => (at === i ? { ...entry, source: event.target.value } : entry)))}>
                {CODE_FORMAT_SOURCES.map((source) => (
                  <option key={source.value} value={source.value}>
                    {optionLabel(source.label)}
                  </option>
                ))}
              </select>
              <select value={part.style} aria-label={translate("Stile")} onChange={(event) => setParts(parts.map((entry, at) => (at === i ? { ...entry, style: event.target.value } : entry)))}>
                {CODE_FORMAT_STYLES.map((style) => (
                  <option key={style.value} value={style.value}>
                    {optionLabel(style.label)}
                  </option>
                ))}
              </select>
              <RowButtons count={parts.length} index={i} onMove={(by) => setParts(moved(parts, i, by))} onRemove={() => setParts(parts.filter((_, at) => at !== i))} />
            </li>
          ))}
        </ol>
        <button type="button" onClick={() => setParts([...parts, { source: "zone", style: "initials" }])}>
          {translate("+ Aggiungi elemento")}
        </button>
        <p>
          {translate("Esempio")}: <code data-role="format-example">{codeFormatExample(parts)}</code>
        </p>
      </section>
      <section>
        <h4>{translate("Sigla componibile")}</h4>
        {template ? (
          <>
            <button type="button" data-role="template-toggle" onClick={() => project.setCableCodeTemplate(null)}>
              {translate("Torna al formato classico")}
            </button>
            <TemplateEditor template={template} onChange={(next) => project.setCableCodeTemplate(next)} />
          </>
        ) : (
          <>
            <p className="muted">{translate("In alternativa al formato classico qui sopra, la sigla può essere composta da tipo cavo, zone e dispositivi di partenza e arrivo, con progressivo facoltativo.")}</p>
            <button type="button" data-role="template-toggle" onClick={() => project.setCableCodeTemplate(defaultCodeTemplate())}>
              {translate("Usa sigla componibile")}
            </button>
          </>
        )}
      </section>
      <section>
        <button type="button" data-role="open-regeneration" onClick={() => setRegeneration({ plan: plan(), closesFormat: false })}>
          {translate("↺ Rigenera sigle esistenti…")}
        </button>
        <p className="muted">{translate("Ricalcola le sigle dei cavi già presenti con la configurazione attuale. Mostra prima l'impatto e chiede conferma.")}</p>
      </section>
    </Modal>
  );
}

function RowButtons({ count, index, onMove, onRemove }: { count: number; index: number; onMove(by: number): void; onRemove(): void }) {
  return (
    <>
      {index > 0 && (
        <button type="button" title={translate("Sposta su")} aria-label={translate("Sposta su")} onClick={() => onMove(-1)}>
          ↑
        </button>
      )}
      {index < count - 1 && (
        <button type="button" title={translate("Sposta giù")} aria-label={translate("Sposta giù")} onClick={() => onMove(1)}>
          ↓
        </button>
      )}
      <button type="button" title={translate("Rimuovi")} aria-label={translate("Rimuovi")} onClick={onRemove}>
        ✕
      </button>
    </>
  );
}

function TemplateEditor({ template, onChange }: { template: CableCodeTemplate; onChange(template: CableCodeTemplate): void }) {
  const [pick, setPick] = useState("");
  const unused = Object.keys(CODE_TOKENS).filter((token) => !template.tokens.includes(token));
  const preview = useMemo(() => {
    const result = previewTemplateCode(template);
    if (result.ok) return { ok: true, text: result.code };
    const validation = validateCodeTemplate(template);
    return { ok: false, text: (validation.errors[0] ?? result.errors[0])?.message ?? "" };
  }, [template]);
  const setTokens = (tokens: string[]) => onChange({ ...template, tokens });
  return (
    <div data-role="template-editor">
      <p className="muted">
        {translate("Componi la sigla scegliendo quali elementi usare e in quale ordine. Le modifiche al formato valgono per i nuovi cavi: puoi scegliere separatamente se rigenerare anche le sigle già presenti.")}
      </p>
      {template.tokens.length === 0 && <p className="warn">{translate("Aggiungi almeno un elemento.")}</p>}
      <ol className="plain">
        {template.tokens.map((token, i) => (
          <li key={token} className="rule-row" data-role="template-token">
            <span>
              {tokenLabel(token)}
              {token === "N" ? translate(" · numerazione automatica") : ""}
            </span>
            <RowButtons count={template.tokens.length} index={i} onMove={(by) => setTokens(moved(template.tokens, i, by))} onRemove={() => setTokens(template.tokens.filter((_, at) => at !== i))} />
          </li>
        ))}
      </ol>
      <select value={pick} aria-label={translate("Elemento da aggiungere")} disabled={unused.length === 0} onChange={(event) => setPick(event.target.value)}>
        {unused.length === 0 ? (
          <option value="">{translate("Tutti gli elementi sono già usati")}</option>
        ) : (
          <>
            <option value="">{translate("Aggiungi elemento…")}</option>
            {unused.map((token) => (
              <option key={token} value={token}>
                {tokenLabel(token)}
              </option>
            ))}
          </>
        )}
      </select>
      <button
        type="button"
        disabled={pick === ""}
        onClick={() => {
          setTokens([...template.tokens, pick]);
          setPick("");
        }}
      >
        {translate("+ Aggiungi")}
      </button>
      <label className="field-row">
        {translate("Separatore")}
        <select value={template.separator} onChange={(event) => onChange({ ...template, separator: event.target.value })}>
          {SEPARATOR_OPTIONS.map((option) => (
            <option key={option.label} value={option.value}>
              {optionLabel(option.label)}
            </option>
          ))}
        </select>
      </label>
      <p>
        {translate("Anteprima (valori di esempio)")}:{" "}
        <code data-role="template-preview" className={preview.ok ? "" : "warn"}>
          {preview.text}
        </code>
      </p>
      <p className="muted">{translate("Tipo LAN · Zona partenza CTR · Dispositivo partenza CAM01 · Zona arrivo TEC · Dispositivo arrivo SW01")}</p>
    </div>
  );
}

export function RegenerationDialog({ plan, onCancel, onApply }: { plan: CodeRegenerationPlan; onCancel(): void; onApply(): void }) {
  const summary = regenerationSummary(plan);
  return (
    <Modal title={translate("Rigenera sigle esistenti")} role="regeneration-dialog" onClose={onCancel}>
      {summary.counts.map((line) => (
        <p key={line} data-role="regeneration-count">
          {line}
        </p>
      ))}
      {summary.examples.length > 0 && (
        <ul className="plain" data-role="regeneration-examples">
          {summary.examples.map((example) => (
            <li key={`${example.oldCode}→${example.newCode}`}>
              <code>{example.oldCode}</code> → <code>{example.newCode}</code>
            </li>
          ))}
          {summary.more && <li className="muted">{summary.more}</li>}
        </ul>
      )}
      {summary.problems.map((line) => (
        <p key={line} className="warn">
          {line}
        </p>
      ))}
      <div className="dialog-buttons">
        <button type="button" onClick={onCancel}>
          {translate("Annulla")}
        </button>
        <button type="button" data-role="regenerate" disabled={!summary.canApply} onClick={onApply}>
          {summary.applyLabel}
        </button>
      </div>
    </Modal>
  );
}
