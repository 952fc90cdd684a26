// The PDF job queue of the page: jobs run strictly one after the other, each on the project as it
// was when asked for, written to the save target chosen before it was queued.
import { translate } from "../i18n";
import type { ProjectBundle } from "../model/bundle";
import type { PageDescriptor } from "../pdf/descriptors";
import type { ExportPdfOptions, ExportProgress, ExportResult } from "../pdf/export/exportPdf";
import type { SaveTarget } from "../platform/fileBridge";
import { errorMessage } from "../platform/errorMessage";
import type { BuildContext, PdfScope } from "./pageBuilders";
import { FeatureUnavailableError } from "./unavailable";

export type JobStatus = "queued" | "preparing" | "rendering" | "writing" | "completed" | "failed" | "cancelled";

export const FINISHED: ReadonlySet<JobStatus> = new Set(["completed", "failed", "cancelled"]);

export interface PdfJob {
  id: number;
  kind: "pdf";
  scope: PdfScope;
  filename: string;
  target: SaveTarget;
  snapshot: ProjectBundle;
  status: JobStatus;
  progress: ExportProgress | null;
  createdAt: number;
  error: string | null;
  cancelRequested: boolean;
  /** Pages left out because their rendering failed, as "Pagina "id" non generata: …". */
  pageFailures: readonly string[];
}

export interface JobOutcome {
  cancelled: boolean;
  job: PdfJob;
}

export interface QueueDeps {
  chooseSaveTarget(filename: string): Promise<SaveTarget | null>;
  buildPages(scope: PdfScope, context: BuildContext): Promise<readonly PageDescriptor[] | null>;
  exportPdf(options: ExportPdfOptions): Promise<ExportResult>;
  /** The page wrapper of a job's mounted pages (its snapshot's provider). */
  wrapPage?(job: PdfJob): ExportPdfOptions["wrapPage"];
  /** Resolves once the floor plans' bounds are known for the job's project. */
  waitForFloorPlans?(snapshot: ProjectBundle): Promise<void>;
  now?(): number;
}

export interface PrintJobQueue {
  /** Asks for the save target, queues the job and settles when it ends (cancelled dialog: `cancelled`, no job). */
  queuePdfJob(scope: PdfScope, filename: string, snapshot: ProjectBundle): Promise<JobOutcome | { cancelled: true; job: null }>;
  cancelPdfJob(id: number): void;
  dismissPdfJob(id: number): void;
  jobs(): readonly PdfJob[];
  subscribe(listener: () => void): () => void;
  /** The project closed: every unfinished job ends cancelled and writes nothing; later jobs run as usual. */
  teardown(): void;
}

/** A job's failure, for the request's promise. */
export class PdfJobError extends Error {
  readonly job: PdfJob;
  constructor(job: PdfJob) {
    super(job.error ?? "");
    this.name = "PdfJobError";
    this.job = job;
  }
}

export function createPrintJobQueue(deps: QueueDeps): PrintJobQueue {
  let list: readonly PdfJob[] = [];
  let nextId = 1;
  let running = false;
  // Jobs of an earlier project (before the last teardown) are cancelled wherever they are.
  let generation = 0;
  const generations = new Map<number, number>();
  const listeners = new Set<() => void>();
  const settle = new Map<number, { resolve(outcome: JobOutcome): void; reject(error: Error): void }>();
  const now = deps.now ?? (() => Date.now());

  const publish = () => {
    for (const listener of listeners) listener();
  };
  const find = (id: number) => list.find((job) => job.id === id);
  const update = (id: number, patch: Partial<PdfJob>) => {
    list = list.map((job) => (job.id === id ? { ...job, ...patch } : job));
    publish();
    return find(id)!;
  };
  const finish = (id: number, patch: Partial<PdfJob>) => {
    if (FINISHED.has(find(id)?.status ?? "completed")) return;
    const job = update(id, patch);
    const pending = settle.get(id);
    settle.delete(id);
    if (!pending) return;
    if (job.status === "failed") pending.reject(new PdfJobError(job));
    else pending.resolve({ cancelled: job.status === "cancelled", job });
  };

  async function run(id: number): Promise<void> {
    const tornDown = () => generations.get(id) !== generation;
    const cancelled = () => tornDown() || find(id)?.cancelRequested === true;
    const failures: string[] = [];
    try {
      let job = update(id, { status: "preparing" });
      if ((job.scope.kind === "deviceLayout" || job.scope.kind === "fullProject") && deps.waitForFloorPlans) await deps.waitForFloorPlans(job.snapshot);
      if (cancelled()) return void finish(id, { status: "cancelled" });
      const callbacks = {
        onProgress: (progress: ExportProgress) => {
          if (tornDown()) return;
          const current = find(id);
          if (!current || FINISHED.has(current.status)) return;
          update(id, { progress, status: progress.phase === "finalize" ? "writing" : current.status });
        },
        shouldCancel: cancelled,
      };
      const descriptors = await deps.buildPages(job.scope, { snapshot: job.snapshot, callbacks });
      if (descriptors === null) throw new FeatureUnavailableError(translate("la stampa di questa parte del progetto"));
      if (cancelled()) return void finish(id, { status: "cancelled" });
      if (descriptors.length === 0) return void finish(id, { status: "failed", error: translate("Nessun foglio da esportare.") });
      job = update(id, { status: "rendering", progress: null });
      const result = await deps.exportPdf({
        descriptors,
        target: job.target,
        ...callbacks,
        onPageError: (descriptor, error) => {
          failures.push(translate("Pagina \"{0}\" non generata: {1}", [descriptor.id, errorMessage(error)]));
          update(id, { pageFailures: [...failures] });
        },
        wrapPage: deps.wrapPage?.(job),
      });
      if (result.cancelled || cancelled()) return void finish(id, { status: "cancelled" });
      // A file missing every page is no file: it was not written, and the job says why.
      if (result.pages === 0) return void finish(id, { status: "failed", error: failures.length > 0 ? failures.join("\n") : translate("Nessun foglio da esportare.") });
      finish(id, { status: "completed", pageFailures: [...failures] });
    } catch (error) {
      if (tornDown() || find(id)?.status === "cancelled") return;
      if (cancelled()) return void finish(id, { status: "cancelled" });
      finish(id, { status: "failed", error: errorMessage(error) });
    }
  }

  async function pump(): Promise<void> {
    if (running) return;
    const next = list.find((job) => job.status === "queued");
    if (!next) return;
    running = true;
    try {
      await run(next.id);
    } finally {
      running = false;
    }
    void pump();
  }

  return {
    async queuePdfJob(scope, filename, snapshot) {
      const target = await deps.chooseSaveTarget(filename);
      if (!target) return { cancelled: true, job: null };
      const job: PdfJob = {
        id: nextId++,
        kind: "pdf",
        scope,
        filename,
        target,
        snapshot,
        status: "queued",
        progress: null,
        createdAt: now(),
        error: null,
        cancelRequested: false,
        pageFailures: [],
      };
      generations.set(job.id, generation);
      list = [...list.filter((entry) => !FINISHED.has(entry.status)), job];
      publish();
      const outcome = new Promise<JobOutcome>((resolve, reject) => settle.set(job.id, { resolve, reject }));
      void pump();
      return outcome;
    },
    cancelPdfJob(id) {
      const job = find(id);
      if (!job || FINISHED.has(job.status)) return;
      if (job.status === "queued") finish(id, { status: "cancelled", cancelRequested: true });
      else update(id, { cancelRequested: true });
    },
    dismissPdfJob(id) {
      const job = find(id);
      if (!job || !FINISHED.has(job.status)) return;
      list = list.filter((entry) => entry.id !== id);
      publish();
    },
    jobs: () => list,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    teardown() {
      generation += 1;
      for (const job of list) {
        if (!FINISHED.has(job.status)) finish(job.id, { status: "cancelled", cancelRequested: true, error: translate("Progetto chiuso durante l'esportazione.") });
      }
    },
  };
}

// What the jobs indicator shows.

function statusLabel(status: JobStatus): string {
  switch (status) {
    case "queued":
      return translate("In coda");
    case "preparing":
      return translate("Preparazione");
    case "rendering":
      return translate("Generazione");
    case "writing":
      return translate("Scrittura file");
    case "completed":
      return translate("Completato");
    case "failed":
      return translate("Errore");
    case "cancelled":
      return translate("Annullato");
  }
}

export function progressText(progress: ExportProgress | null): string {
  if (!progress) return "";
  if (progress.phase === "layout") return translate("calcolo cavi {0} di {1}", [progress.current, progress.total]);
  if (progress.phase === "finalize") return translate("finalizzazione PDF");
  return translate("pagina {0} di {1}", [progress.current, progress.total]);
}

export interface IndicatorModel {
  job: PdfJob;
  heading: string;
  status: string;
  /** null: an indeterminate bar; else the share done (0..1); absent once finished. */
  bar: number | null | undefined;
  /** The error, or the pages left out of a finished file. */
  details: string[];
  queuedMore: string | null;
  canCancel: boolean;
  canDismiss: boolean;
}

/** The running job, else the first queued, else the last; null without jobs. */
export function indicatorModel(jobs: readonly PdfJob[]): IndicatorModel | null {
  if (jobs.length === 0) return null;
  const job =
    jobs.find((entry) => entry.status === "preparing" || entry.status === "rendering" || entry.status === "writing") ??
    jobs.find((entry) => entry.status === "queued") ??
    jobs[jobs.length - 1]!;
  const finished = FINISHED.has(job.status);
  const label = !finished && job.cancelRequested ? translate("Annullamento…") : statusLabel(job.status);
  const progress = progressText(job.progress);
  const numeric = (job.status === "rendering" || job.status === "writing") && job.progress && job.progress.total > 0;
  const others = jobs.filter((entry) => entry.status === "queued" && entry !== job).length;
  const details: string[] = [];
  if (job.status === "failed" && job.error) details.push(job.error);
  if (job.status === "cancelled" && job.error) details.push(translate("{0} Nessun file scritto.", [job.error]));
  if (job.status === "completed") details.push(...job.pageFailures);
  return {
    job,
    heading: translate("Esportazione {0}", [job.filename]),
    status: progress && !finished ? `${label} — ${progress}` : label,
    bar: finished ? undefined : numeric ? Math.min(1, job.progress!.current / job.progress!.total) : null,
    details,
    queuedMore: others > 0 ? translate("+{0} in coda", [others]) : null,
    canCancel: !finished,
    canDismiss: finished,
  };
}
