import { parseReleaseNotes } from "../../updates/releaseNotes";

/** Release notes as text blocks: headings, bullets and paragraphs, never markup. */
export function ReleaseNotes({ notes }: { notes: string }) {
  const blocks = parseReleaseNotes(notes);
  return (
    <div className="release-notes" data-role="release-notes">
      {blocks.map((block, index) =>
        block.kind === "heading" ? (
          <h3 key={index}>{block.text}</h3>
        ) : block.kind === "bullet" ? (
          <li key={index}>{block.text}</li>
        ) : (
          <p key={index}>{block.text}</p>
        ),
      )}
    </div>
  );
}
