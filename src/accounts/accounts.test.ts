import { describe, expect, it, vi } from "vitest";
import { accountMenuEntries, signOutAfterCheck } from "./accountMenu";
import { authErrorMessage } from "./authErrors";
import { accountLabel, formatAccountDate, initialsOf, newPasswordProblem, profileChanged, profileOf } from "./profile";
import { needsTermsAcceptance } from "./terms";

const user = (email: string, metadata: Record<string, unknown> = {}) => ({ id: "u-1", email, user_metadata: metadata });

describe("profile data", () => {
  it.each([
    ["first and last name", user("x@example.com", { first_name: " mario ", last_name: "Rossi" }), "MR", "mario Rossi"],
    ["a first name only", user("x@example.com", { first_name: "Anna" }), "A", "Anna"],
    ["a last name only", user("x@example.com", { last_name: "Verdi" }), "V", "Verdi"],
    ["an e-mail split at a dot", user("mario.rossi@example.com"), "MR", "mario.rossi@example.com"],
    ["an e-mail split at _ and -", user("anna_maria-b@example.com"), "AM", "anna_maria-b@example.com"],
    ["an e-mail of one part", user("mario@example.com"), "MA", "mario@example.com"],
    ["blank names", user("luca@example.com", { first_name: "  ", last_name: 4 }), "LU", "luca@example.com"],
  ])("with %s: initials %s, shown as %s", (_name, account, initials, label) => {
    expect(initialsOf(account)).toBe(initials);
    expect(accountLabel(account)).toBe(label);
  });

  it("trims every field and joins the display name", () => {
    expect(profileOf(user("a@b.c", { first_name: " Anna ", last_name: " Bianchi ", phone: " +39 1 ", job_title: " PM " }))).toEqual({
      firstName: "Anna",
      lastName: "Bianchi",
      displayName: "Anna Bianchi",
      phone: "+39 1",
      jobTitle: "PM",
    });
  });

  it("counts the form as changed only when a trimmed value differs", () => {
    const stored = user("a@b.c", { first_name: "Anna", phone: "+39 1" });
    const draft = { first_name: " Anna ", last_name: "", phone: "+39 1", job_title: "  " };
    expect(profileChanged(stored, draft)).toBe(false);
    expect(profileChanged(stored, { ...draft, job_title: "PM" })).toBe(true);
    expect(profileChanged(stored, { ...draft, phone: "" })).toBe(true);
  });

  it("shows account dates as dates, and nothing for a missing or unreadable one", () => {
    expect(formatAccountDate("2026-03-04T10:00:00Z", "it-IT")).toBe("4 marzo 2026");
    expect(formatAccountDate(null, "it-IT")).toBeNull();
    expect(formatAccountDate("ieri", "it-IT")).toBeNull();
  });
});

describe("a new password", () => {
  it.each([
    ["shorter than 6 characters, before anything else", "vecchia", "corta", "altra", "La nuova password deve avere almeno 6 caratteri."],
    ["of 6 characters that are not 6 bytes", "vecchia", "àèìòùé", "àèìòùé", null],
    ["with a different confirmation", "vecchia", "nuova-1", "nuova-2", "Le due password non coincidono."],
    ["equal to the current one", "stessa-1", "stessa-1", "stessa-1", "La nuova password deve essere diversa da quella attuale."],
    ["that is fine", "vecchia", "nuova-123", "nuova-123", null],
  ])("%s", (_name, current, next, confirmation, problem) => {
    expect(newPasswordProblem(current, next, confirmation)).toBe(problem);
  });
});

describe("authentication error messages", () => {
  const apiError = (code: string) => ({ name: "AuthApiError", code, status: 400, message: "x" });
  it.each([
    ["invalid_credentials", apiError("invalid_credentials"), "Email o password non corretti."],
    ["email_not_confirmed", apiError("email_not_confirmed"), "Devi confermare la tua email prima di accedere — controlla la posta in arrivo."],
    ["user_already_exists", apiError("user_already_exists"), "Esiste già un account con questa email."],
    ["email_exists", apiError("email_exists"), "Esiste già un account con questa email."],
    ["weak_password", apiError("weak_password"), "Password troppo debole — usa almeno 6 caratteri."],
    ["validation_failed", apiError("validation_failed"), "Indirizzo email non valido."],
    ["email_address_invalid", apiError("email_address_invalid"), "Indirizzo email non valido."],
    ["over_email_send_rate_limit", apiError("over_email_send_rate_limit"), "Troppi tentativi — riprova tra qualche minuto."],
    ["same_password", apiError("same_password"), "La nuova password deve essere diversa da quella attuale."],
    ["an unreachable server", { name: "AuthRetryableFetchError", status: 0, message: "fetch failed" }, "Impossibile contattare il server — controlla la connessione internet."],
    ["a server error", { name: "AuthRetryableFetchError", status: 503, message: "{}" }, "Il server ha risposto con un errore imprevisto. Riprova tra qualche istante."],
    ["another error about fetching", { name: "AuthUnknownError", message: "Failed to fetch" }, "Il server ha risposto con un errore imprevisto. Riprova tra qualche istante."],
    ["an unknown code", apiError("bad_jwt"), "Si è verificato un errore imprevisto. Riprova."],
    ["nothing at all", undefined, "Si è verificato un errore imprevisto. Riprova."],
  ])("%s", (_name, error, message) => {
    expect(authErrorMessage(error)).toBe(message);
  });
});

describe("terms acceptance", () => {
  const accepted = (version: string, document = "terms") => ({ document, version, accepted_at: "2026-01-01", source: "app" });
  it.each([
    ["no current version", [accepted("2")], null, false],
    ["the current version accepted", [accepted("3"), accepted("2")], "3", false],
    ["only an older version accepted", [accepted("2")], "3", true],
    ["the version accepted for another document", [accepted("3", "privacy")], "3", true],
    ["no acceptances", [], "1", true],
  ])("with %s: %s", (_name, acceptances, current, needed) => {
    expect(needsTermsAcceptance(acceptances, current)).toBe(needed);
  });
});

describe("the account menu", () => {
  it("offers the sections that exist in this build, in their order", () => {
    expect(accountMenuEntries(new Set(["about", "profile", "projects"])).map((e) => e.section)).toEqual(["profile", "about"]);
    expect(accountMenuEntries(new Set(["updates", "preferences", "about", "profile"])).map((e) => e.label)).toEqual([
      "Account",
      "Preferenze",
      "Informazioni su Zunta",
      "Aggiornamenti",
    ]);
  });

  it.each([
    ["no check", undefined, true],
    ["a check that agrees", () => true, true],
    ["a check that agrees later", () => Promise.resolve(true), true],
    ["a check that refuses", () => false, false],
    ["a check that refuses later", () => Promise.resolve(false), false],
  ])("signs out with %s: %s", async (_name, check, signedOut) => {
    const signOut = vi.fn(async () => ({ error: null }));
    expect(await signOutAfterCheck(check, signOut)).toBe(signedOut);
    expect(signOut).toHaveBeenCalledTimes(signedOut ? 1 : 0);
  });
});
