import { describe, expect, it } from "vitest";
import { redactMessage } from "./redact";

describe("redactMessage", () => {
  it.each([
    [
      "a Windows path to a backup, a web address and a mail address",
      "Impossibile leggere C:\\Users\\Mario Rossi\\Progetti\\villa.zunta, vedi https://zunta.app/help?id=7 o scrivi a mario.rossi@example.com per aiuto",
      "Impossibile leggere ‹path›, vedi ‹url› o scrivi a ‹email› per aiuto",
    ],
    ["a UUID", "progetto 6f1c2a9e-3b4d-4c5e-8f90-a1b2c3d4e5f6 non trovato", "progetto ‹id› non trovato"],
    ["five digits or more, not four", "riga 123456 di 1234", "riga ‹n› di 1234"],
    ["a quoted passage", "Cannot read properties of undefined (reading 'cliente Rossi')", "Cannot read properties of undefined (reading ‹…›)"],
    ["typographic quotes", "il file «Villa Bianchi» e “Casa Verdi”", "il file ‹…› e ‹…›"],
    ["a MAC address", "switch 00:1A:2b:3C:4d:5E offline", "switch ‹mac› offline"],
    ["an IPv4 address", "timeout verso 192.168.1.20 dopo 3 tentativi", "timeout verso ‹ip› dopo 3 tentativi"],
    ["a full IPv6 address", "host 2001:db8:0:0:0:0:2:1 giù", "host ‹ip› giù"],
    ["a compressed IPv6 address", "host fe80::1ff:fe23:4567:890a giù", "host ‹ip› giù"],
    ["a scope operator is no address", "std::vector overflow", "std::vector overflow"],
    ["a Unix path up to a closing mark", "ENOENT (/home/mario/lavori/casa bianchi/tavola) failed", "ENOENT (‹path›) failed"],
    ["a relative path of several parts", "import src/model/bundle.ts failed", "import src‹path› failed"],
    ["a file name", "esportazione Impianto_Villa.PDF fallita", "esportazione ‹file› fallita"],
    ["a host with a port", "fetch to api-eu.zunta.app:8443 failed", "fetch to ‹host› failed"],
    ["a host by its ending", "DNS lookup of intranet.rossi.local failed", "DNS lookup of ‹host› failed"],
    ["a dotted name that is no host", "x.map is not a function", "x.map is not a function"],
    ["a file name at the end of a sentence", "aperto villa.zunta.", "aperto ‹file›."],
    // Its dotted parts look like a host name to the earlier rule, which takes it whole.
    ["a web token", "bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjMifQ.c2lnbmF0dXJl rifiutato", "bearer ‹host› rifiutato"],
    ["a web token with a part the host rule cannot take", "jwt eyJhbGci.eyJz_dWIi.c2ln_bmF0 rifiutato", "jwt ‹token› rifiutato"],
    ["a long run of token characters", "key sk_live_abcdefghijklmnopqrstuvwx", "key ‹token›"],
    ["a mixed run of 16", "codice a1b2c3d4e5f6g7h8 errato", "codice ‹token› errato"],
    ["a long word without digits", "internationalization failed", "internationalization failed"],
    ["a plain message", "Errore di rete", "Errore di rete"],
  ])("%s", (_name, message, expected) => {
    expect(redactMessage(message)).toBe(expected);
  });

  it("cuts the result to 200 characters", () => {
    const redacted = redactMessage(`${"parola ".repeat(60)}fine`);
    expect(redacted).toHaveLength(200);
    expect(redacted.startsWith("parola parola")).toBe(true);
  });
});
