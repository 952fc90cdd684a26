// Stands in for App in the browser tests' own build of the page (e2e/components.e2e.ts); the
// product never imports it. It puts the shared pieces on one page and lets a test break a render.
import { useState } from "react";
import { ExternalLink } from "../components/ExternalLink";
import { useFileDropZone } from "../components/useFileDropZone";
import { recentErrors } from "../platform/errorRing";
import { VENDOR } from "../platform/externalLinks";

declare global {
  interface Window {
    __zuntaProbe?: { recentErrors: typeof recentErrors };
  }
}

window.__zuntaProbe = { recentErrors };

function DropZone() {
  const [last, setLast] = useState("none");
  const { isOver, dropProps } = useFileDropZone({
    extensions: ["dwg"],
    onFile: (file) => setLast(`file ${file.name}`),
    onReject: (file) => setLast(`rejected ${file.name}`),
  });
  return (
    <div data-testid="zone" data-over={isOver} {...dropProps} style={{ padding: 40 }}>
      {last}
    </div>
  );
}

function Broken(): never {
  throw new Error("render failed for C:\\Users\\mario\\villa.zunta, see mario.rossi@example.com");
}

export function App() {
  const [broken, setBroken] = useState(false);
  return (
    <main>
      <p data-testid="runtime">probe</p>
      <button type="button" data-testid="break" onClick={() => setBroken(true)}>
        break
      </button>
      {broken && <Broken />}
      <p>
        <ExternalLink data-testid="site" href={`${VENDOR.site}/help`}>
          site
        </ExternalLink>
      </p>
      <p>
        <ExternalLink data-testid="elsewhere" href="https://elsewhere.example/">
          elsewhere
        </ExternalLink>
      </p>
      <DropZone />
    </main>
  );
}
