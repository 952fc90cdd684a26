// Stands in for App in the browser tests of the application frame and the dashboard's help
// sections (e2e/frame.e2e.ts, e2e/help.e2e.ts): the real App
// (the build's replacement reaches it), plus a handle on the frame's confirmation dialog and on the
// zone store, so the test can ask the questions no built view asks yet (a third button) and make
// the edit no built view makes yet. The product never imports it.
import { useEffect } from "react";
import { App as FrameApp } from "../App/App";
import { useConfirm, type ConfirmAnswer, type ConfirmOptions } from "../components/ConfirmProvider";
import { addZone } from "../stores/zoneStore";

declare global {
  interface Window {
    __zuntaFrameProbe?: {
      confirm(message: string, options?: ConfirmOptions): Promise<ConfirmAnswer>;
      addZone(name: string): void;
    };
  }
}

function ConfirmHandle() {
  const confirm = useConfirm();
  useEffect(() => {
    window.__zuntaFrameProbe = { confirm, addZone: (name) => void addZone(name) };
  }, [confirm]);
  return null;
}

export function App() {
  return (
    <>
      <FrameApp />
      <ConfirmHandle />
    </>
  );
}
