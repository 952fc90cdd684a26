// What the code format and regeneration dialogs say: the close-time check against the settings
// the dialog opened with, and the lines of a regeneration plan. Plans come from
// src/utils/cableCodeTemplates.ts.
import { translate, translatePlural } from "../../i18n";
import type { CodeRegenerationPlan, CodeSettingsInput } from "../../utils/cableCodeTemplates";

/** The settings a close compares; the local tag is left out, since switching it has already retagged. */
export function codeSettingsText(settings: CodeSettingsInput): string {
  return JSON.stringify([settings.codeFormat ?? null, settings.cableNumberingMode ?? null, settings.tricicloBlockSize ?? null, settings.cableCodeTemplate ?? null]);
}

export type CloseOutcome = { kind: "close" } | { kind: "prompt"; lines: string[] };

/** Closing the format dialog: closes when nothing that renames codes changed, else the prompt's lines. */
export function codeFormatCloseOutcome(opened: string, current: CodeSettingsInput, plan: () => CodeRegenerationPlan): CloseOutcome {
  if (codeSettingsText(current) === opened) return { kind: "close" };
  const computed = plan();
  if (computed.ok && computed.changed.length === 0) return { kind: "close" };
  const lines = computed.ok
    ? [
        translate("Il nuovo formato è salvato."),
        translatePlural(computed.changed.length, "{n} cavo già presente avrebbe una sigla diversa.", "{n} cavi già presenti avrebbero una sigla diversa."),
      ]
    : [translate("Il nuovo formato è salvato, ma alcuni cavi già presenti non possono essere rigenerati con questa configurazione.")];
  lines.push(translate("Le sigle già assegnate vivono su disegni, schedule e verbali: rinominarle è una scelta, non una conseguenza."));
  return { kind: "prompt", lines };
}

export interface RegenerationSummary {
  counts: string[];
  examples: { oldCode: string; newCode: string }[];
  more: string | null;
  problems: string[];
  applyLabel: string;
  canApply: boolean;
}

/** The regeneration dialog's texts for a plan, and whether its button may apply it. */
export function regenerationSummary(plan: CodeRegenerationPlan): RegenerationSummary {
  const changed = plan.changed.length;
  const hidden = changed - plan.examples.length;
  const problems: string[] = [];
  if (plan.missing.length > 0) {
    problems.push(translatePlural(plan.missing.length, "{n} cavo non può essere rigenerato: dati mancanti.", "{n} cavi non possono essere rigenerati: dati mancanti."));
    const first = plan.missing[0]!.errors[0];
    if (first) problems.push(first.message);
  }
  if (plan.collisions.length > 0) {
    problems.push(translatePlural(plan.collisions.length, "{n} sigla duplicata.", "{n} sigle duplicate."));
    problems.push(plan.collisions[0]!.message);
  }
  if (!plan.ok) problems.push(translate("Nessun cavo viene rinominato finché tutti possono esserlo. Correggi i dati o il formato, poi riprova."));
  return {
    counts: [
      translatePlural(changed, "{n} cavo cambierebbe sigla.", "{n} cavi cambierebbero sigla."),
      translatePlural(plan.unchanged.length, "{n} resta invariato.", "{n} restano invariati."),
    ],
    examples: plan.examples,
    more: hidden <= 0 ? null : hidden === 1 ? translate("…e un altro.") : translate("…e altri {0}.", [String(hidden)]),
    problems,
    applyLabel: translatePlural(changed, "Rigenera {n} sigla", "Rigenera {n} sigle"),
    canApply: plan.ok && changed > 0,
  };
}
