// Paper sizes and orientation of technical sheets.

export const PAPERS = ["A4", "A3", "A2", "A1", "A0"] as const;
export type Paper = (typeof PAPERS)[number];
export type Orientation = "landscape" | "portrait";

/** Long × short side in millimetres. */
export const PAPER_SIZES: Readonly<Record<Paper, readonly [number, number]>> = {
  A4: [297, 210],
  A3: [420, 297],
  A2: [594, 420],
  A1: [841, 594],
  A0: [1189, 841],
};

export function isPaper(value: unknown): value is Paper {
  return typeof value === "string" && (PAPERS as readonly string[]).includes(value);
}

/** A known paper, else A3. */
export function normalizePaper(value: unknown): Paper {
  return isPaper(value) ? value : "A3";
}

export function normalizeOrientation(value: unknown): Orientation {
  return value === "portrait" ? "portrait" : "landscape";
}

/** The paper of a page size: the first whose sides are each within 1 mm of it, else A3. */
export function paperOfSize(width: number, height: number): Paper {
  const long = Math.max(width, height);
  const short = Math.min(width, height);
  for (const paper of PAPERS) {
    const [l, s] = PAPER_SIZES[paper];
    if (Math.abs(long - l) <= 1 && Math.abs(short - s) <= 1) return paper;
  }
  return "A3";
}

export function orientationOfSize(width: number, height: number): Orientation {
  return height > width ? "portrait" : "landscape";
}

export function pageSize(paper: Paper, orientation: Orientation): { width: number; height: number } {
  const [long, short] = PAPER_SIZES[paper];
  return orientation === "portrait" ? { width: short, height: long } : { width: long, height: short };
}
