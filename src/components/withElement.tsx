import type { ReactNode } from "react";

/** A translated text with an element where its "{0}" stands. */
export function withElement(text: string, element: ReactNode): ReactNode {
  const [before, after = ""] = text.split("{0}");
  return (
    <>
      {before}
      {element}
      {after}
    </>
  );
}
