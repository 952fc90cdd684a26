// Stand-ins for one origin's shared facilities in unit tests, so tests can run several "windows".
import type { ChannelConstructor, ChannelLike, KeyValueStorage, LockRequester } from "../libraryCache";

/** Local storage: keys in insertion order, with an optional failure on removal. */
export class MemoryStorage implements KeyValueStorage {
  #items = new Map<string, string>();
  failRemoval: ((key: string) => boolean) | null = null;

  constructor(items: Record<string, string> = {}) {
    for (const [key, value] of Object.entries(items)) this.#items.set(key, value);
  }

  get length(): number {
    return this.#items.size;
  }

  key(index: number): string | null {
    return [...this.#items.keys()][index] ?? null;
  }

  getItem(key: string): string | null {
    return this.#items.get(key) ?? null;
  }

  setItem(key: string, value: string): void {
    this.#items.set(key, String(value));
  }

  removeItem(key: string): void {
    if (this.failRemoval?.(key)) throw new DOMException("denied", "SecurityError");
    this.#items.delete(key);
  }

  snapshot(): Record<string, string> {
    return Object.fromEntries(this.#items);
  }
}

/** Exclusive locks granted in request order, like Web Locks across the windows of one origin. */
export class FakeLocks implements LockRequester {
  #tails = new Map<string, Promise<void>>();
  granted: string[] = [];

  request<T>(name: string, work: () => Promise<T>): Promise<T> {
    const before = this.#tails.get(name) ?? Promise.resolve();
    const run = before.then(() => {
      this.granted.push(name);
      return work();
    });
    this.#tails.set(
      name,
      run.then(
        () => undefined,
        () => undefined,
      ),
    );
    return run;
  }

  /** Resolves once the lock is held; call the answer to let it go. */
  hold(name: string): Promise<() => void> {
    return new Promise((held) => {
      void this.request(name, () => new Promise<void>((release) => held(release)));
    });
  }
}

/** Broadcast channels of one origin: a message reaches every other open channel of its name, later. */
export function channelHub(): ChannelConstructor {
  const open = new Set<{ name: string; channel: ChannelLike }>();
  return class FakeChannel implements ChannelLike {
    onmessage: ((event: MessageEvent) => void) | null = null;
    #entry = { name: "", channel: this as ChannelLike };

    constructor(name: string) {
      this.#entry.name = name;
      open.add(this.#entry);
    }

    postMessage(message: unknown): void {
      const data = structuredClone(message);
      for (const other of open) {
        if (other === this.#entry || other.name !== this.#entry.name) continue;
        setTimeout(() => {
          if (open.has(other)) other.channel.onmessage?.({ data } as MessageEvent);
        }, 0);
      }
    }

    close(): void {
      open.delete(this.#entry);
    }
  };
}
