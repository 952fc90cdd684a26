// Memoisation over the identity of a function's inputs, kept beside the first one: derived data
// of the open project is built once per change of the lists it reads, whoever asks for it.
export function lastByIdentity<K extends object, A extends readonly unknown[], R>(build: (key: K, ...rest: A) => R): (key: K, ...rest: A) => R {
  const cache = new WeakMap<K, { rest: A; value: R }>();
  return (key: K, ...rest: A): R => {
    const hit = cache.get(key);
    if (hit && hit.rest.length === rest.length && hit.rest.every((value, i) => value === rest[i])) return hit.value;
    const value = build(key, ...rest);
    cache.set(key, { rest, value });
    return value;
  };
}
