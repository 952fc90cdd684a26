// Accounts and sessions through supabase-js: the answers the client turns into sessions and the
// error codes the page maps to its messages.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  PASSWORD,
  client,
  mailCount,
  mailLink,
  raw,
  server,
  signToken,
  startServer,
  uniqueEmail,
  userClaims,
  type OwnServer,
} from "./harness";

function decodeClaims(token: string): Record<string, unknown> {
  return JSON.parse(Buffer.from(token.split(".")[1]!, "base64url").toString()) as Record<string, unknown>;
}

function fragment(location: string): URLSearchParams {
  return new URLSearchParams(location.slice(location.indexOf("#") + 1));
}

async function signedUp(label: string) {
  const c = client();
  const email = uniqueEmail(label);
  const { data, error } = await c.auth.signUp({ email, password: PASSWORD, options: { data: { first_name: "Ann" } } });
  expect(error).toBeNull();
  return { c, email, data };
}

describe("sign-up with immediate confirmation", () => {
  it("answers a session the client keeps, with integer expiry matching the token and the metadata", async () => {
    const { c, email, data } = await signedUp("signup");
    const session = data.session!;
    expect(Number.isInteger(session.expires_at)).toBe(true);
    expect(session.expires_in).toBe(3600);
    expect(decodeClaims(session.access_token)).toMatchObject({
      exp: session.expires_at,
      sub: data.user!.id,
      role: "authenticated",
      email,
    });
    expect(data.user!.identities!.length).toBe(1);
    expect(data.user!.user_metadata).toEqual({ first_name: "Ann" });
    expect((await c.auth.getSession()).data.session?.access_token).toBe(session.access_token);
    const user = await c.auth.getUser();
    expect(user.error).toBeNull();
    expect(user.data.user?.email).toBe(email);
    expect(user.data.user?.last_sign_in_at).toBeTruthy();
  });

  it.each([
    ["an address already in use", "taken", PASSWORD, 422, "user_already_exists"],
    ["a password under 6 characters", "fresh", "12345", 422, "weak_password"],
    ["an invalid address", "not-an-address", PASSWORD, 400, "email_address_invalid"],
    ["an address with a space", "a b@example.com", PASSWORD, 400, "email_address_invalid"],
  ])("refuses %s", async (_name, emailCase, password, status, code) => {
    let email = emailCase;
    if (emailCase === "taken") email = (await signedUp("taken")).email.toUpperCase();
    if (emailCase === "fresh") email = uniqueEmail("weak");
    const { data, error } = await client().auth.signUp({ email, password });
    expect(error?.status).toBe(status);
    expect(error?.code).toBe(code);
    expect(data.session).toBeNull();
    if (code === "weak_password") expect((error as { reasons?: string[] }).reasons).toEqual(["length"]);
  });

  it("counts the password's characters, not its bytes", async () => {
    const { error } = await client().auth.signUp({ email: uniqueEmail("utf8"), password: "èèèèèè" });
    expect(error).toBeNull();
  });
});

describe("sign-in", () => {
  it.each([
    ["a wrong password", "wrong-password"],
    ["an unknown address", null],
  ])("refuses %s with invalid_credentials", async (_name, password) => {
    const { email } = await signedUp("signin");
    const { error } = await client().auth.signInWithPassword({
      email: password ? email : uniqueEmail("nobody"),
      password: password ?? PASSWORD,
    });
    expect(error?.code).toBe("invalid_credentials");
    expect(error?.status).toBe(400);
  });

  it("signs in with the right password, whatever the address's case", async () => {
    const { email } = await signedUp("signin-ok");
    const { data, error } = await client().auth.signInWithPassword({ email: ` ${email.toUpperCase()} `, password: PASSWORD });
    expect(error).toBeNull();
    expect(data.session?.user.email).toBe(email);
  });
});

describe("refresh tokens", () => {
  let quick: OwnServer;
  beforeAll(async () => {
    quick = await startServer({ refreshReuseSeconds: 1 });
  });
  afterAll(() => quick.stop());

  it("rotates, lets a just-rotated token through (two tabs), and ends the session on a late reuse", async () => {
    const c = client(quick);
    const { data } = await c.auth.signUp({ email: uniqueEmail("refresh"), password: PASSWORD });
    const first = data.session!.refresh_token;

    const rotated = await client(quick).auth.refreshSession({ refresh_token: first });
    expect(rotated.error).toBeNull();
    expect(rotated.data.session!.refresh_token).not.toBe(first);
    expect(rotated.data.session!.user.id).toBe(data.user!.id);

    const otherTab = await client(quick).auth.refreshSession({ refresh_token: first });
    expect(otherTab.error).toBeNull();

    await new Promise((r) => setTimeout(r, 1500));
    const late = await client(quick).auth.refreshSession({ refresh_token: first });
    expect(late.error?.code).toBe("refresh_token_already_used");
    // The reuse ended the session: the tokens rotated from it stop working too.
    const after = await client(quick).auth.refreshSession({ refresh_token: rotated.data.session!.refresh_token });
    expect(after.error?.code).toBe("refresh_token_not_found");
  });

  it("refuses an unknown refresh token", async () => {
    const { error } = await client().auth.refreshSession({ refresh_token: "not-a-token" });
    expect(error?.code).toBe("refresh_token_not_found");
    expect(error?.status).toBe(400);
  });
});

describe("sign-out scopes", () => {
  async function sessions(count: number) {
    const { email } = await signedUp("scopes");
    const clients = [];
    for (let i = 0; i < count; i++) {
      const c = client();
      const { data, error } = await c.auth.signInWithPassword({ email, password: PASSWORD });
      expect(error).toBeNull();
      clients.push({ c, refresh: data.session!.refresh_token, token: data.session!.access_token });
    }
    return clients;
  }

  async function alive(s: { token: string; refresh: string }) {
    const answer = await raw(`${server.apiUrl}/auth/v1/user`, {
      headers: { apikey: server.settings.publishableKey, authorization: `Bearer ${s.token}` },
    });
    if (answer.status === 200) return true;
    expect(answer.status).toBe(403);
    expect(answer.json.code).toBe("session_not_found");
    const refreshed = await client().auth.refreshSession({ refresh_token: s.refresh });
    expect(refreshed.error?.code).toBe("refresh_token_not_found");
    return false;
  }

  it.each([
    ["local", [false, true, true]],
    ["others", [true, false, false]],
    ["global", [false, false, false]],
  ] as const)("%s", async (scope, expected) => {
    const all = await sessions(3);
    const { error } = await all[0]!.c.auth.signOut({ scope });
    expect(error).toBeNull();
    const states = [];
    for (const s of all) states.push(await alive(s));
    expect(states).toEqual(expected);
    const kept = (await all[0]!.c.auth.getSession()).data.session;
    expect(kept !== null).toBe(scope === "others");
  });

  it("the client signs itself out when its session was ended elsewhere", async () => {
    const [a, b] = await sessions(2);
    await a!.c.auth.signOut({ scope: "others" });
    const { error } = await b!.c.auth.getUser();
    expect(error?.name).toBe("AuthSessionMissingError");
    expect((await b!.c.auth.getSession()).data.session).toBeNull();
  });
});

describe("user update", () => {
  it("merges metadata and changes the password", async () => {
    const { c, email } = await signedUp("update");
    const meta = await c.auth.updateUser({ data: { last_name: "Rossi" } });
    expect(meta.error).toBeNull();
    expect(meta.data.user?.user_metadata).toEqual({ first_name: "Ann", last_name: "Rossi" });

    expect((await c.auth.updateUser({ password: PASSWORD })).error?.code).toBe("same_password");
    expect((await c.auth.updateUser({ password: "short" })).error?.code).toBe("weak_password");
    expect((await c.auth.updateUser({ password: "another-password" })).error).toBeNull();
    const old = await client().auth.signInWithPassword({ email, password: PASSWORD });
    expect(old.error?.code).toBe("invalid_credentials");
    const fresh = await client().auth.signInWithPassword({ email, password: "another-password" });
    expect(fresh.error).toBeNull();
  });

  it("refuses an address that another account has", async () => {
    const { c } = await signedUp("update-email");
    const other = await signedUp("other-email");
    const { error } = await c.auth.updateUser({ email: other.email });
    expect(error?.code).toBe("email_exists");
  });
});

describe("password recovery through the outbox", () => {
  const redirectTo = server.settings.redirectAllowList[0]!;

  it("mails a single-use link that signs in for a password change", async () => {
    const { email } = await signedUp("recover");
    const asked = await client().auth.resetPasswordForEmail(email, { redirectTo });
    expect(asked.error).toBeNull();
    expect(asked.data).toEqual({});

    const link = await mailLink(email, "recovery");
    const opened = await raw(link, { redirect: "manual" });
    expect(opened.status).toBe(303);
    const location = opened.headers.get("location")!;
    expect(location.startsWith(`${redirectTo}#`)).toBe(true);
    const hash = fragment(location);
    expect(hash.get("type")).toBe("recovery");
    expect(hash.get("token_type")).toBe("bearer");
    expect(Number(hash.get("expires_at"))).toBe(decodeClaims(hash.get("access_token")!).exp);

    const c = client();
    const set = await c.auth.setSession({
      access_token: hash.get("access_token")!,
      refresh_token: hash.get("refresh_token")!,
    });
    expect(set.error).toBeNull();
    expect((await c.auth.updateUser({ password: "recovered-pw" })).error).toBeNull();
    expect((await client().auth.signInWithPassword({ email, password: "recovered-pw" })).error).toBeNull();

    const again = await raw(link, { redirect: "manual" });
    expect(again.status).toBe(303);
    const refused = fragment(again.headers.get("location")!);
    expect(refused.get("error")).toBe("access_denied");
    expect(refused.get("error_code")).toBe("otp_expired");
  });

  it("answers an unknown address the same way and mails nothing", async () => {
    const email = uniqueEmail("nobody");
    const { data, error } = await client().auth.resetPasswordForEmail(email, { redirectTo });
    expect(error).toBeNull();
    expect(data).toEqual({});
    expect(mailCount(email)).toBe(0);
  });

  it.each(["https://evil.example/", "http://127.0.0.1:1/", `${redirectTo.replace(/\/$/, "")}.evil.example/`])(
    "refuses to send the link back to %s",
    async (target) => {
      const { email } = await signedUp("recover-redirect");
      const { error } = await client().auth.resetPasswordForEmail(email, { redirectTo: target });
      expect(error?.code).toBe("validation_failed");
      expect(mailCount(email)).toBe(0);
    },
  );

  it("refuses a forged link", async () => {
    const answer = await raw(`${server.apiUrl}/auth/v1/verify?token=forged&type=recovery`, { redirect: "manual" });
    expect(answer.status).toBe(303);
    expect(fragment(answer.headers.get("location")!).get("error_code")).toBe("otp_expired");
  });
});

describe("sign-up that needs confirmation", () => {
  let confirming: OwnServer;
  beforeAll(async () => {
    confirming = await startServer({ requireEmailConfirmation: true });
  });
  afterAll(() => confirming.stop());

  it("answers the bare user, refuses sign-in until the mailed link is opened", async () => {
    const email = uniqueEmail("confirm");
    const { data, error } = await client(confirming).auth.signUp({ email, password: PASSWORD });
    expect(error).toBeNull();
    expect(data.session).toBeNull();
    expect(data.user?.identities?.length).toBe(1);
    expect(data.user?.email_confirmed_at).toBeFalsy();

    const early = await client(confirming).auth.signInWithPassword({ email, password: PASSWORD });
    expect(early.error?.code).toBe("email_not_confirmed");

    const opened = await raw(await mailLink(email, "signup", confirming), { redirect: "manual" });
    expect(opened.status).toBe(303);
    expect(fragment(opened.headers.get("location")!).get("type")).toBe("signup");
    const later = await client(confirming).auth.signInWithPassword({ email, password: PASSWORD });
    expect(later.error).toBeNull();
    expect(later.data.user?.email_confirmed_at).toBeTruthy();
  });

  it("answers a taken address with a user without identities, which the page reads as taken", async () => {
    const email = uniqueEmail("confirm-taken");
    await client(confirming).auth.signUp({ email, password: PASSWORD });
    const { data, error } = await client(confirming).auth.signUp({ email, password: "other-password" });
    expect(error).toBeNull();
    expect(data.session).toBeNull();
    expect(data.user?.identities).toEqual([]);
  });
});

describe("tokens and keys at /auth/v1/user", () => {
  it.each([
    ["a forged signature", () => signToken(userClaims("00000000-0000-4000-8000-000000000000", 600), "x".repeat(40))],
    ["an expired token", () => signToken(userClaims("00000000-0000-4000-8000-000000000000", -10), server.settings.jwtSecret)],
    ["a token with alg none", () => {
      const claims = Buffer.from(JSON.stringify(userClaims("00000000-0000-4000-8000-000000000000", 600))).toString("base64url");
      return `${Buffer.from('{"alg":"none"}').toString("base64url")}.${claims}.`;
    }],
    ["garbage", () => "not.a.jwt"],
  ])("refuses %s with 401 bad_jwt", async (_name, token) => {
    const answer = await raw(`${server.apiUrl}/auth/v1/user`, {
      headers: { apikey: server.settings.publishableKey, authorization: `Bearer ${token()}` },
    });
    expect(answer.status).toBe(401);
    expect(answer.json.code).toBe("bad_jwt");
    expect(answer.headers.get("x-supabase-api-version")).toBe("2024-01-01");
  });

  it("refuses calls without the publishable key", async () => {
    const answer = await raw(`${server.apiUrl}/auth/v1/signup`, {
      method: "POST",
      headers: { apikey: "wrong-key", "content-type": "application/json" },
      body: JSON.stringify({ email: uniqueEmail("key"), password: PASSWORD }),
    });
    expect(answer.status).toBe(401);
  });

  it("answers preflights and exposes the headers the client reads", async () => {
    const preflight = await raw(`${server.apiUrl}/auth/v1/token?grant_type=password`, {
      method: "OPTIONS",
      headers: {
        origin: "http://localhost:5173",
        "access-control-request-method": "POST",
        "access-control-request-headers": "apikey,authorization,content-type,x-client-info,x-supabase-api-version",
      },
    });
    expect(preflight.status).toBe(204);
    expect(preflight.headers.get("access-control-allow-origin")).toBe("*");
    expect(preflight.headers.get("access-control-allow-headers")).toContain("x-supabase-api-version");
    const answer = await raw(`${server.apiUrl}/auth/v1/token?grant_type=password`, {
      method: "POST",
      headers: { apikey: server.settings.publishableKey, "content-type": "application/json" },
      body: "{}",
    });
    expect(answer.headers.get("access-control-expose-headers")).toBe("Content-Range, X-Supabase-Api-Version");
  });
});
