// A keyset-paged list of the server for the history tabs: the first page when the project
// changes, further pages appended, and the first read's and later reads' failures apart.
import { useCallback, useEffect, useRef, useState } from "react";
import type { HistoryPage, PageCursor } from "../../cloud/projectHistory";

export interface PagedList<T> {
  rows: readonly T[];
  /** Before the first page arrives. */
  loading: boolean;
  loadingMore: boolean;
  hasMore: boolean;
  error: unknown;
  moreError: unknown;
  reload(): void;
  loadMore(): void;
}

/** `read` must keep its identity between renders (a module function or a memoised one). */
export function usePagedList<T>(key: string | null, read: (key: string, cursor: PageCursor | null) => Promise<HistoryPage<T>>): PagedList<T> {
  const [rows, setRows] = useState<readonly T[]>([]);
  const [next, setNext] = useState<PageCursor | null>(null);
  const [loading, setLoading] = useState(true);
  const [loadingMore, setLoadingMore] = useState(false);
  const [error, setError] = useState<unknown>(null);
  const [moreError, setMoreError] = useState<unknown>(null);
  // Answers of an earlier key or reload arrive too late to count.
  const generation = useRef(0);

  const reload = useCallback(() => {
    const mine = ++generation.current;
    if (key === null) return;
    setLoading(true);
    setMoreError(null);
    read(key, null).then(
      (page) => {
        if (generation.current !== mine) return;
        setRows(page.rows);
        setNext(page.next);
        setError(null);
        setLoading(false);
      },
      (cause: unknown) => {
        if (generation.current !== mine) return;
        setRows([]);
        setNext(null);
        setError(cause);
        setLoading(false);
      },
    );
  }, [key, read]);

  const loadMore = useCallback(() => {
    if (key === null || next === null || loadingMore) return;
    const mine = generation.current;
    setLoadingMore(true);
    setMoreError(null);
    read(key, next).then(
      (page) => {
        if (generation.current !== mine) return;
        setRows((was) => [...was, ...page.rows]);
        setNext(page.next);
        setLoadingMore(false);
      },
      (cause: unknown) => {
        if (generation.current !== mine) return;
        setMoreError(cause);
        setLoadingMore(false);
      },
    );
  }, [key, read, next, loadingMore]);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- the first page is read when the project changes
    reload();
  }, [reload]);

  return { rows, loading, loadingMore, hasMore: next !== null, error, moreError, reload, loadMore };
}
