// Texts the update views show that take a computation: download progress, the time of a check.
import { currentLocale, translate } from "../i18n";
import type { UpdateProgress } from "./state";

const MEBIBYTE = 1_048_576;

export function megabytes(bytes: number, locale: string = currentLocale): string {
  const value = new Intl.NumberFormat(locale, { minimumFractionDigits: 1, maximumFractionDigits: 1 }).format(bytes / MEBIBYTE);
  return translate("{0} MB", [value]);
}

export interface ProgressDisplay {
  /** 0..100, or null when the total is unknown (the bar then pulses). */
  percent: number | null;
  text: string;
}

export function progressDisplay(progress: UpdateProgress, locale: string = currentLocale): ProgressDisplay {
  if (progress.total === null || progress.total <= 0) {
    return {
      percent: null,
      text: translate("{0} scaricati (dimensione totale non indicata dal server)", [megabytes(progress.downloaded, locale)]),
    };
  }
  const percent = Math.min(100, Math.floor((progress.downloaded / progress.total) * 100));
  return {
    percent,
    text: translate("{0}% · {1} di {2}", [percent, megabytes(progress.downloaded, locale), megabytes(progress.total, locale)]),
  };
}

export function checkTime(iso: string, locale: string = currentLocale): string {
  return new Date(iso).toLocaleTimeString(locale, { hour: "2-digit", minute: "2-digit" });
}
