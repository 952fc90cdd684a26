import { afterEach, describe, expect, it, vi } from "vitest";
import { connectFakeBackend, type SeenRequest } from "../cloud/testing/fakeBackend";
import { changePassword, signIn, signOut, signOutOtherDevices, signUp } from "./authService";

afterEach(() => vi.unstubAllGlobals());

const NOW = () => Math.floor(Date.now() / 1000);
const user = (identities: unknown[] = [{ id: "i-1", provider: "email" }]) => ({ id: "u-1", email: "anna@example.com", aud: "authenticated", identities });
const tokenAnswer = () => ({ access_token: "jwt", refresh_token: "r", token_type: "bearer", expires_in: 3600, expires_at: NOW() + 3600, user: user() });
const authError = (code: string, status = 400) =>
  new Response(JSON.stringify({ code, error_code: code, msg: code }), {
    status,
    headers: { "Content-Type": "application/json", "X-Supabase-Api-Version": "2024-01-01" },
  });
const call = (r: SeenRequest) => `${r.method} ${r.url.pathname}${r.url.search}`;

describe("signing up", () => {
  it("sends the terms version as user metadata and tells whether the address must be confirmed", async () => {
    const { requests } = connectFakeBackend(() => user(), { userId: null });
    const answer = await signUp("anna@example.com", "segreta-1", { termsVersion: "2026-01" });
    expect(answer.error).toBeNull();
    expect(answer.data).toMatchObject({ needsEmailConfirmation: true, user: { id: "u-1" } });
    expect(requests[0]!.body).toMatchObject({ email: "anna@example.com", data: { accepted_terms_version: "2026-01" } });
  });

  it("reads a user without identities as an address already taken", async () => {
    connectFakeBackend(() => user([]), { userId: null });
    expect(await signUp("anna@example.com", "segreta-1")).toEqual({ data: null, error: "Esiste già un account con questa email." });
  });
});

describe("signing in and out", () => {
  it("stores the remember choice before signing in", async () => {
    const { connection } = connectFakeBackend(() => tokenAnswer(), { userId: null });
    const remembered = vi.spyOn(connection.storage, "setRemembered");
    expect((await signIn("anna@example.com", "segreta-1")).error).toBeNull();
    expect(remembered).toHaveBeenLastCalledWith(false);
    await signIn("anna@example.com", "segreta-1", { remember: true });
    expect(remembered).toHaveBeenLastCalledWith(true);
  });

  it("maps a refused sign-in to its message", async () => {
    connectFakeBackend(() => authError("invalid_credentials"), { userId: null });
    expect(await signIn("anna@example.com", "sbagliata")).toEqual({ data: null, error: "Email o password non corretti." });
  });

  it("signs out this device only, and the other devices on request", async () => {
    const { requests } = connectFakeBackend(() => new Response(null, { status: 204 }));
    expect(await signOutOtherDevices()).toEqual({ data: null, error: null });
    expect(await signOut()).toEqual({ data: null, error: null });
    expect(requests.map(call)).toEqual(["POST /auth/v1/logout?scope=others", "POST /auth/v1/logout?scope=local"]);
  });
});

describe("changing the password", () => {
  it("proves the current password first and sets nothing when it is wrong", async () => {
    const { requests } = connectFakeBackend(() => authError("invalid_credentials"));
    expect(await changePassword("anna@example.com", "sbagliata", "nuova-123")).toEqual({ data: null, error: "La password attuale non è corretta." });
    expect(requests.map(call)).toEqual(["POST /auth/v1/token?grant_type=password"]);
  });

  it("sets the new password after signing in with the current one", async () => {
    const { requests } = connectFakeBackend((r) => (r.url.pathname.endsWith("/token") ? tokenAnswer() : user()));
    expect((await changePassword("anna@example.com", "vecchia-1", "nuova-123")).error).toBeNull();
    expect(requests.map(call)).toEqual(["POST /auth/v1/token?grant_type=password", "PUT /auth/v1/user"]);
    expect(requests[1]!.body).toMatchObject({ password: "nuova-123" });
  });

  it("passes other refusals on with their own message", async () => {
    connectFakeBackend((r) => (r.url.pathname.endsWith("/token") ? tokenAnswer() : authError("same_password", 422)));
    expect((await changePassword("anna@example.com", "vecchia-1", "nuova-123")).error).toBe("La nuova password deve essere diversa da quella attuale.");
  });
});
