// The commissioning checks over the whole project: devices marked commissioned and cables marked
// verified whose records say otherwise, and links and attachments left pointing at deleted objects.
import { translate, translatePlural } from "../../i18n";
import type { AttachmentRecord, IssueRecord } from "../../model/records";
import { resolveLinkTarget, type LinkTargets } from "./overview";
import { cableName, cableTestSummary, cableCommissioningState, type CableCommissioningState, deviceStages, isBlockingIssue, issueLinks, issueLinksTo, issueNumberLabel, testStatusOfResult } from "./state";
import { DEVICE_STAGES, WORK_STAGES } from "./vocabulary";

export interface CommissioningFinding {
  code: string;
  ref?: { type: string; id: string };
  message: string;
}

/** The last blocking issue in list order that links the object. */
function blockingIssueOf(issues: readonly IssueRecord[], type: string, id: string): IssueRecord | undefined {
  let found: IssueRecord | undefined;
  for (const issue of issues) if (isBlockingIssue(issue) && issueLinksTo(issue, type, id)) found = issue;
  return found;
}

/** `cableStates`: the cables' states already derived for the same list (the overview's), not derived again. */
export function checkCommissioning(doc: LinkTargets & { attachments: readonly AttachmentRecord[] }, cableStates?: ReadonlyMap<string, CableCommissioningState>) {
  const errors: CommissioningFinding[] = [];
  const warnings: CommissioningFinding[] = [];
  const info: CommissioningFinding[] = [];

  for (const device of doc.devices) {
    if (device.commissioningStatus !== "passed") continue;
    const ref = { type: "device", id: device.id };
    const stages = deviceStages(device);
    if (stages.verify === "fail") errors.push({ code: "device-passed-verify-fail", ref, message: translate("{0}: commissionato ma verifica funzionale FAIL", [device.label]) });
    const open = WORK_STAGES.filter((key) => stages[key] === "");
    if (device.commissioning && open.length > 0) {
      // i18n-marked: the labels of DEVICE_STAGES
      const labels = open.map((key) => translate(DEVICE_STAGES.find((stage) => stage.key === key)!.label)).join(", ");
      warnings.push({ code: "device-passed-incomplete", ref, message: translate("{0}: commissionato con fasi non completate ({1})", [device.label, labels]) });
    }
    const blocking = blockingIssueOf(doc.issues, "device", device.id);
    if (blocking) errors.push({ code: "device-passed-blocking-issue", ref, message: translate("{0}: commissionato con issue bloccante {1} aperta", [device.label, issueNumberLabel(blocking)]) });
  }

  for (const connection of doc.connections) {
    const ref = { type: "connection", id: connection.id };
    const name = cableName(connection);
    const verified = connection.verifyStatus === "verificato";
    const state = cableStates?.get(connection.id) ?? cableCommissioningState(connection);
    if (verified && state.test === "fail") errors.push({ code: "cable-verified-test-fail", ref, message: translate("Cavo {0}: verificato ma ultimo test FAIL", [name]) });
    else if (verified && state.test !== "pass") warnings.push({ code: "cable-verified-untested", ref, message: translate("Cavo {0}: verificato senza test PASS", [name]) });
    const records = Array.isArray(connection.testRecords) ? connection.testRecords : [];
    if (records.length > 0 && connection.testStatus !== testStatusOfResult(cableTestSummary(connection).result)) {
      warnings.push({ code: "cable-test-status-mismatch", ref, message: translate("Cavo {0}: stato test impostato a mano diverso dall'ultimo test registrato", [name]) });
    }
    if (verified && state.install !== "posato") warnings.push({ code: "cable-verified-not-installed", ref, message: translate("Cavo {0}: verificato ma non interamente posato", [name]) });
    const blocking = verified ? blockingIssueOf(doc.issues, "connection", connection.id) : undefined;
    if (blocking) errors.push({ code: "cable-verified-blocking-issue", ref, message: translate("Cavo {0}: verificato con issue bloccante {1} aperta", [name, issueNumberLabel(blocking)]) });
  }

  const brokenLinks = doc.issues.flatMap(issueLinks).filter((link) => !resolveLinkTarget(link, doc).exists).length;
  if (brokenLinks > 0) {
    info.push({ code: "issue-link-missing", message: translatePlural(brokenLinks, "{n} collegamento di issue verso oggetti eliminati", "{n} collegamenti di issue verso oggetti eliminati") });
  }
  const orphans = doc.attachments.filter((attachment) => !resolveLinkTarget(attachment.parent as { type?: unknown; id?: unknown } | null, doc).exists).length;
  if (orphans > 0) info.push({ code: "attachment-parent-missing", message: translatePlural(orphans, "{n} allegato di oggetti eliminati", "{n} allegati di oggetti eliminati") });
  return { errors, warnings, info };
}
