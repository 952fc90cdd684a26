// Sending a request to the backend's `submit_support_report`. The client key identifies the
// request: sending the same draft again answers the reference it already has.
import { translate } from "../i18n";
import { backendClient, firstRow } from "../cloud/backendClient";
import { CloudError, toCloudError } from "../cloud/cloudError";
import type { Diagnostics } from "./diagnostics";
import type { SupportBody, SupportCategory } from "./request";

export interface SupportSubmission {
  clientKey: string;
  category: SupportCategory;
  title: string;
  body: SupportBody;
  diagnostics: Diagnostics | null;
}

export interface SendResult {
  reference: string;
  createdAt: string | null;
  /** The server had already received this client key. */
  existed: boolean;
}

type RpcAnswer = { data: unknown; error: { message?: unknown; code?: unknown } | null };

export interface SubmitDependencies {
  offline(): boolean;
  rpc(name: string, args: Record<string, unknown>): PromiseLike<RpcAnswer>;
}

// The procedure does not exist on this backend.
const MISSING_PROCEDURE: ReadonlySet<string> = new Set(["PGRST202", "PGRST205", "42883", "42P01"]);
const RATE_LIMIT_PREFIX = "RATE_LIMIT:";

const pageDependencies: SubmitDependencies = {
  offline: () => typeof navigator !== "undefined" && navigator.onLine === false,
  rpc: (name, args) => backendClient().rpc(name, args),
};

export function submitError(error: { message?: unknown; code?: unknown }): CloudError {
  const code = typeof error.code === "string" ? error.code : null;
  const message = typeof error.message === "string" ? error.message : "";
  if (code !== null && MISSING_PROCEDURE.has(code)) {
    return new CloudError(translate("L’invio delle richieste di supporto non è ancora disponibile su questo server."), "unsupported_schema", {
      pgCode: code,
    });
  }
  if (message.startsWith(RATE_LIMIT_PREFIX)) return new CloudError(message.slice(RATE_LIMIT_PREFIX.length).trim(), "rate_limit");
  return toCloudError(error);
}

export async function submitSupportRequest(request: SupportSubmission, deps: SubmitDependencies = pageDependencies): Promise<SendResult> {
  if (deps.offline()) throw new CloudError(translate("Sei offline."), "network");
  let answer: RpcAnswer;
  try {
    answer = await deps.rpc("submit_support_report", {
      p_client_key: request.clientKey,
      p_category: request.category,
      p_title: request.title,
      p_body: request.body,
      p_diagnostics: request.diagnostics,
    });
  } catch (error) {
    throw toCloudError(error);
  }
  if (answer.error) throw submitError(answer.error);
  const row = firstRow(answer.data);
  if (!row || typeof row.reference !== "string" || row.reference === "") {
    throw new CloudError(
      translate("Risposta del server non valida: la richiesta potrebbe non essere stata registrata. Riprova (non verrà duplicata)."),
      "server",
    );
  }
  return {
    reference: row.reference,
    createdAt: typeof row.created_at === "string" ? row.created_at : null,
    existed: row.status === "exists",
  };
}
