import { renderToString } from "react-dom/server";
import { describe, expect, it } from "vitest";
import type { AgentAccessController, AgentAccessState } from "../../agent/accessController";
import type { ListedConsent } from "../../agent/consents";
import { GATEWAY_OFF } from "../../agent/relayGateway";
import AgentAccessSection from "./AgentAccessSection";

const ON = { state: "on", port: 47821, code: null } as const;

const base: AgentAccessState = { enabled: true, busy: false, host: ON, owner: "u-anna", consents: [], choices: null, error: null };

function controllerOf(patch: Partial<AgentAccessState>): AgentAccessController {
  const state = { ...base, ...patch };
  const idle = () => Promise.resolve();
  return {
    getState: () => state,
    subscribe: () => () => {},
    refresh: idle,
    enable: idle,
    restore: idle,
    disable: idle,
    loadChoices: idle,
    createConsent: () => Promise.resolve({ ok: false, code: "failed" }),
    revoke: () => Promise.resolve(false),
  };
}

const render = (patch: Partial<AgentAccessState>) => renderToString(<AgentAccessSection controller={controllerOf(patch)} />);

const text = (html: string) => html.replace(/<[^>]+>/g, "").replace(/&#x27;/g, "'").replace(/&quot;/g, '"');

const errorLine = (html: string) => /data-role="agent-access-error"[^>]*>([^<]*)</.exec(html)?.[1] ?? null;

function consent(patch: Partial<ListedConsent>): ListedConsent {
  return {
    consentId: "0123456789abcdef",
    accountId: "u-anna",
    clientLabel: "Claude Code",
    scope: "selected",
    projects: [{ localId: "p1", cloudId: null }],
    capabilities: { proposeExisting: false, proposeNewProject: false },
    createdAt: Date.UTC(2026, 2, 4, 9, 0),
    expiresAt: Date.UTC(2026, 2, 5, 9, 0),
    ...patch,
  };
}

describe("the agent access card", () => {
  it.each([
    // name, state, error line
    ["a start failure before a taken port", { error: "start_failed", host: { state: "error", port: null, code: "port_in_use" } }, "Impossibile avviare il server locale."],
    ["a stop failure", { enabled: false, host: GATEWAY_OFF, error: "stop_failed" }, "Il server locale potrebbe non essersi fermato: riavvia l’app per liberare la porta."],
    ["a failed revocation", { error: "revoke_failed" }, "Impossibile salvare la revoca. L’autorizzazione è già bloccata; riprova o disattiva l’opzione."],
    ["a taken port", { host: { state: "error", port: null, code: "port_in_use" } }, "La porta 47821 è occupata da un altro programma. Chiudilo e riattiva l’opzione."],
    ["a relay that stopped", { host: { state: "error", port: null, code: "relay_failed" } }, "Il server locale si è fermato per un errore. Riattiva l’opzione."],
    ["choices that failed to load", { error: "choices_failed" }, null],
    ["a running server", {}, null],
  ] as const)("shows the error line for %s", (_name, patch, line) => {
    expect(errorLine(render(patch))).toBe(line);
  });

  it("shows the switch ticked with the taken port's text, and no status or consents while the server is not on", () => {
    const html = render({ host: { state: "error", port: null, code: "port_in_use" }, consents: [consent({})] });
    expect(html).toMatch(/<input type="checkbox" data-role="agent-access-switch" checked=""/);
    expect(html).not.toContain('data-role="agent-access-status"');
    expect(html).not.toContain('data-role="agent-consent-row"');
    expect(html).not.toContain('data-role="agent-consent-new"');
  });

  it("while switched off or busy shows an unticked or disabled switch and nothing else", () => {
    const off = render({ enabled: false, host: GATEWAY_OFF });
    expect(off).toMatch(/<input type="checkbox" data-role="agent-access-switch"\/>/);
    expect(off).not.toContain("Server attivo");
    expect(render({ enabled: false, busy: true, host: GATEWAY_OFF })).toMatch(/data-role="agent-access-switch" disabled=""/);
  });

  it("with the server on tells its port, and asks to sign in when nobody is", () => {
    const signedOut = text(render({ owner: null }));
    expect(signedOut).toContain("Server attivo su 127.0.0.1:47821");
    expect(signedOut).toContain("Accedi con il tuo account per autorizzare un agente.");
    expect(signedOut).not.toContain("Nuova autorizzazione");
    const none = text(render({}));
    expect(none).toContain("Nessun agente autorizzato.");
    expect(none).toContain("Nuova autorizzazione");
  });

  it("lists each consent with its projects, expiry and capabilities, and a revoke button", () => {
    const html = render({
      consents: [
        consent({ clientLabel: "Claude Code", projects: [{ localId: "p1", cloudId: null }, { localId: "p2", cloudId: "c2" }] }),
        consent({ consentId: "fedcba9876543210", clientLabel: "Agente", scope: "all", projects: [], capabilities: { proposeExisting: true, proposeNewProject: true } }),
        consent({ consentId: "00000000000000aa", clientLabel: "Uno", capabilities: { proposeExisting: false, proposeNewProject: true } }),
      ],
    });
    const rows = [...html.matchAll(/data-role="agent-consent-row">(.*?)<\/li>/g)].map((row) => text(row[1] ?? ""));
    expect(rows).toHaveLength(3);
    expect(rows[0]).toMatch(/^Claude Code2 progetti · scade il .*2026.*Revoca$/);
    expect(rows[1]).toMatch(/^AgenteTutti i progetti, anche futuri \(i primi 50\) · scade il .*può proporre modifiche · può proporre nuovi progettiRevoca$/);
    expect(rows[2]).toMatch(/^Uno1 progetto · scade il .*può proporre nuovi progettiRevoca$/);
    expect(html.match(/data-role="agent-consent-caps"/g)).toHaveLength(2);
    expect(text(html)).not.toContain("Nessun agente autorizzato.");
  });
});
