import { renderToString } from "react-dom/server";
import { describe, expect, it } from "vitest";
import type { AuthSnapshot, AuthState } from "../../accounts/authState";
import { SessionStorageNotice } from "../../App/SessionStorageNotice";
import { createAuthSessionStorage, type KeyValueStorage } from "../../cloud/authSessionStorage";
import { AuthProvider } from "../../providers/AuthProvider";
import { AccountMenu } from "./AccountMenu";
import { ProfileView } from "./ProfileView";

function signedIn(user: Record<string, unknown> | null): AuthState {
  const snapshot = {
    session: user ? { user } : null,
    user,
    authLoading: false,
    passwordRecovery: false,
  } as unknown as AuthSnapshot;
  return { getSnapshot: () => snapshot, subscribe: () => () => {}, start: () => () => {}, clearPasswordRecovery: () => {} };
}

const anna = {
  id: "u-anna",
  email: "anna.bianchi@example.com",
  email_confirmed_at: null,
  created_at: "2026-03-04T10:00:00Z",
  app_metadata: { provider: "email" },
  user_metadata: { first_name: "Anna" },
};

const render = (user: Record<string, unknown> | null, view: React.ReactNode) =>
  renderToString(<AuthProvider state={signedIn(user)}>{view}</AuthProvider>);

describe("the account views", () => {
  it("show the account button with the initials and the name, and nothing without a user", () => {
    const html = render(anna, <AccountMenu sections={new Set(["profile"])} onOpenSection={() => {}} />);
    expect(html).toContain('aria-label="Account: Anna"');
    expect(html).toContain(">A<");
    expect(render(null, <AccountMenu sections={new Set()} onOpenSection={() => {}} />)).toBe("");
  });

  it("show the profile with its account facts and the device data note", () => {
    const html = render(anna, <ProfileView confirm={async () => true} />);
    expect(html).toContain("<h1>Anna</h1>");
    expect(html).toContain("non verificata");
    expect(html).toContain("u-anna");
    expect(html).toContain("4 marzo 2026");
    expect(html).not.toContain("Ultimo accesso");
    expect(html).toContain('data-role="device-data-note"');
    // The removal of device data is not wired yet: its button is there, disabled.
    expect(html).toMatch(/data-role="remove-device-data" disabled=""/);
    // The legal section needs the current terms, which nothing has read here.
    expect(html).not.toContain('data-role="profile-legal"');
    expect(render(null, <ProfileView confirm={async () => true} />)).toBe("");
  });
});

describe("the session storage notice", () => {
  it("shows while the session is held only in memory", () => {
    const full: KeyValueStorage = { getItem: () => null, setItem: () => { throw new Error("quota"); }, removeItem: () => {} };
    const storage = createAuthSessionStorage({ local: () => full, session: () => full });
    expect(renderToString(<SessionStorageNotice storage={storage} />)).toBe("");
    storage.setItem("sb-127-auth-token", "{}");
    expect(renderToString(<SessionStorageNotice storage={storage} />)).toContain('data-role="session-storage-notice"');
  });
});
