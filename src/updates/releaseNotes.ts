// Release notes as the views show them: headings, bullets and paragraphs from the manifest's text,
// with markup removed. Never HTML: the text is shown as text.
export type NotesBlock = { kind: "heading" | "bullet" | "paragraph"; text: string };

export const MAX_NOTES_BLOCKS = 200;

function plain(text: string): string {
  return text.replace(/<[^>]*>/g, "").replace(/\*\*|__|`/g, "").trim();
}

export function parseReleaseNotes(notes: string): NotesBlock[] {
  const blocks: NotesBlock[] = [];
  for (const raw of notes.replace(/\r/g, "").split("\n")) {
    const line = raw.trim();
    if (line === "") continue;
    let block: NotesBlock;
    const heading = /^#{1,6} (.*)$/.exec(line);
    const bullet = /^[-*•] (.*)$/.exec(line);
    if (heading) block = { kind: "heading", text: plain(heading[1] ?? "") };
    else if (bullet) block = { kind: "bullet", text: plain(bullet[1] ?? "") };
    else block = { kind: "paragraph", text: plain(line) };
    blocks.push(block);
    if (blocks.length >= MAX_NOTES_BLOCKS) break;
  }
  return blocks;
}
