// The PDF render host, mounted by the frame beside the workspace: it renders the page descriptor
// the PDF pipeline mounts, one at a time, off-screen at its millimetre size. A page that throws
// fails its mount and never the workspace.
import { Component, useCallback, useEffect, useLayoutEffect, useRef, useState, type ComponentType, type ReactNode } from "react";
import type { PageDescriptor } from "../pdf/descriptors";
import type { MountSlot } from "../pdf/export/exportPdf";
import { flushSync } from "react-dom";
import { provideMountSlot } from "../pdf/export/mountSlot";
import "./print.css";

class PageBoundary extends Component<{ onError(error: unknown): void; children?: ReactNode }, { failed: boolean }> {
  state = { failed: false };
  static getDerivedStateFromError() {
    return { failed: true };
  }
  componentDidCatch(error: unknown) {
    this.props.onError(error);
  }
  render() {
    return this.state.failed ? null : this.props.children;
  }
}

interface Mounted {
  key: number;
  descriptor: PageDescriptor;
  wrap?: (page: ReactNode) => ReactNode;
}

interface Pending {
  key: number;
  resolve(element: HTMLElement | null): void;
  reject(error: unknown): void;
}

export interface PdfRenderHostProps {
  /** Wraps every page, as the frame's providers wrap the workspace. */
  wrapper?: ComponentType<{ children?: ReactNode }>;
}

export function PdfRenderHost({ wrapper: Wrapper }: PdfRenderHostProps) {
  const [mounted, setMounted] = useState<Mounted | null>(null);
  const container = useRef<HTMLDivElement | null>(null);
  const pending = useRef<Pending | null>(null);
  const unmounting = useRef<(() => void)[]>([]);
  const keys = useRef(0);

  const slot = useRef<MountSlot>({
    mount(descriptor, wrap) {
      const key = ++keys.current;
      return new Promise<HTMLElement | null>((resolve, reject) => {
        pending.current?.reject(new Error("replaced by another page"));
        pending.current = { key, resolve, reject };
        // Rendered at once: a page drawn and unmounted within the same task is never laid out or
        // painted by the browser, which for a large sheet costs more than the drawing.
        flushSync(() => setMounted({ key, descriptor, wrap }));
      });
    },
    unmount() {
      return new Promise<void>((resolve) => {
        unmounting.current.push(resolve);
        // Gone at once: a drawn page's styles, touched for the drawing, are never laid out again.
        flushSync(() => setMounted(null));
      });
    },
  });

  useEffect(() => provideMountSlot(slot.current), []);

  // Once the page has rendered, hand back its element.
  useLayoutEffect(() => {
    const waiting = pending.current;
    if (mounted && waiting && waiting.key === mounted.key) {
      pending.current = null;
      waiting.resolve(container.current?.querySelector<HTMLElement>(".print-a3-sheet") ?? null);
    }
    if (!mounted) {
      const done = unmounting.current.splice(0);
      for (const resolve of done) resolve();
    }
  }, [mounted]);

  const onError = useCallback((error: unknown) => {
    const waiting = pending.current;
    pending.current = null;
    waiting?.reject(error);
  }, []);

  return (
    <div ref={container} className="pdf-render-host" aria-hidden="true">
      {mounted ? (
        <PageBoundary key={mounted.key} onError={onError}>
          {Wrapper ? (
            <Wrapper>
              <PageContent mounted={mounted} />
            </Wrapper>
          ) : (
            <PageContent mounted={mounted} />
          )}
        </PageBoundary>
      ) : null}
    </div>
  );
}

// The descriptor's own render runs inside the boundary, so a throwing one fails only its mount.
function PageContent({ mounted }: { mounted: Mounted }) {
  const page = mounted.descriptor.render?.() ?? null;
  return <>{mounted.wrap ? mounted.wrap(page) : page}</>;
}
