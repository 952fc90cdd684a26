// @vitest-environment jsdom
import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, expect, it } from "vitest";
import { setLocalDataOwner } from "./localDataOwner";
import { navigationPrefsKey, toggleFavoriteProject, updateNavigationPrefs } from "./navigationPrefs";
import { useNavigationPrefs } from "./useNavigationPrefs";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function Favorites() {
  return <>{useNavigationPrefs().favoriteProjects.join(",") || "none"}</>;
}

afterEach(() => {
  setLocalDataOwner(null);
  localStorage.clear();
});

it("re-renders on this page's updates, another tab's change and a new account", () => {
  setLocalDataOwner("user-a");
  localStorage.setItem(navigationPrefsKey("user-b"), JSON.stringify({ v: 1, favoriteProjects: ["b1"] }));
  const host = document.createElement("div");
  const root = createRoot(host);
  act(() => root.render(<Favorites />));
  expect(host.textContent).toBe("none");

  act(() => void updateNavigationPrefs((prefs) => toggleFavoriteProject(prefs, "a1")));
  expect(host.textContent).toBe("a1");

  act(() => {
    localStorage.setItem(navigationPrefsKey("user-a"), JSON.stringify({ v: 1, favoriteProjects: ["a2", "a1"] }));
    window.dispatchEvent(new StorageEvent("storage", { key: navigationPrefsKey("user-a") }));
  });
  expect(host.textContent).toBe("a2,a1");

  act(() => setLocalDataOwner("user-b"));
  expect(host.textContent).toBe("b1");
  act(() => setLocalDataOwner(null));
  expect(host.textContent).toBe("none");
  act(() => root.unmount());
});
