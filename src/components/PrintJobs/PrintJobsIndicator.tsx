// The PDF jobs indicator in the window's bottom corner (never printed): the running job, else the
// first queued, else the last, with its status, progress, failures and the other queued jobs.
import { useSyncExternalStore } from "react";
import { translate } from "../../i18n";
import { indicatorModel, type PrintJobQueue } from "../../exports/printJobs";
import "./printJobs.css";

export function PrintJobsIndicator({ queue }: { queue: PrintJobQueue }) {
  const jobs = useSyncExternalStore(queue.subscribe, queue.jobs, queue.jobs);
  const model = indicatorModel(jobs);
  if (!model) return null;
  const { job } = model;
  return (
    <aside className="print-jobs no-print" data-role="print-jobs" data-help-lifted="" data-status={job.status} aria-live="polite">
      <header>
        <strong data-role="print-job-heading">{model.heading}</strong>
        {model.canDismiss && (
          <button type="button" className="print-jobs-dismiss" title={translate("Chiudi")} aria-label={translate("Chiudi")} onClick={() => queue.dismissPdfJob(job.id)}>
            ✕
          </button>
        )}
      </header>
      <p data-role="print-job-status">{model.status}</p>
      {model.bar !== undefined && (
        <div className={model.bar === null ? "print-jobs-bar indeterminate" : "print-jobs-bar"} role="progressbar" aria-valuenow={model.bar === null ? undefined : Math.round(model.bar * 100)}>
          <span style={model.bar === null ? undefined : { width: `${model.bar * 100}%` }} />
        </div>
      )}
      {model.details.map((detail, i) => (
        <p key={i} className="print-jobs-detail" data-role="print-job-detail">
          {detail}
        </p>
      ))}
      {model.queuedMore && <p data-role="print-job-queued">{model.queuedMore}</p>}
      {model.canCancel && (
        <button type="button" data-role="print-job-cancel" onClick={() => queue.cancelPdfJob(job.id)}>
          {translate("Annulla")}
        </button>
      )}
    </aside>
  );
}
