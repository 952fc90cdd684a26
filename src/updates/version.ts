// The loose version order of the what's-new notice: the first three parts as numbers (a part that
// is not a number counts 0), then a version with more parts (a pre-release) below one without.
const part = (value: string | undefined): number => (value !== undefined && /^\d+$/.test(value) ? Number(value) : 0);

export function compareVersions(a: string, b: string): number {
  const pa = a.split(/[.-]/);
  const pb = b.split(/[.-]/);
  for (let i = 0; i < 3; i += 1) {
    const x = part(pa[i]);
    const y = part(pb[i]);
    if (x !== y) return x < y ? -1 : 1;
  }
  const preA = pa.length > 3;
  const preB = pb.length > 3;
  if (preA !== preB) return preA ? -1 : 1;
  return 0;
}
