// Pieces shared by the help's screens: texts marked with the language they were loaded in, the
// fall-back notice and the requirement badges.
import type { HTMLAttributes, ReactNode } from "react";
import { REQUIREMENT_BADGES } from "../../help/areas";
import { currentLanguage, languageDir, languageInfo, translate } from "../../i18n";

export function HelpText({ language, children, ...rest }: { language: string; children: ReactNode } & HTMLAttributes<HTMLDivElement> & { "data-step"?: string }) {
  return (
    <div lang={language} dir={languageDir(language)} {...rest}>
      {children}
    </div>
  );
}

/** The help read in another language than the interface's. */
export function FallbackNotice({ languages }: { languages: readonly string[] }) {
  if (languages.length === 0) return null;
  return (
    <p className="help-fallback" data-role="help-fallback">
      {translate("Questa guida non è ancora disponibile nella tua lingua: la leggi in {0}.", [languages.map((id) => languageInfo(id).label).join(", ")])}
    </p>
  );
}

export function badgesOf(requires: readonly string[], shownAbove: readonly string[] = []): string[] {
  return requires.filter((token) => Object.hasOwn(REQUIREMENT_BADGES, token) && !shownAbove.includes(token));
}

export function Badges({ tokens }: { tokens: readonly string[] }) {
  if (tokens.length === 0) return null;
  return (
    <>
      {tokens.map((token) => (
        <span key={token} className="help-badge" data-badge={token} lang={currentLanguage} dir={languageDir(currentLanguage)}>
          {
            // i18n-marked: the labels of REQUIREMENT_BADGES
            translate(REQUIREMENT_BADGES[token] ?? token)
          }
        </span>
      ))}
    </>
  );
}
