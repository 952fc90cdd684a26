import { useEffect, useRef, useState } from "react";
import { accountMenuEntries, signOutAfterCheck, type AccountSection, type SignOutCheck } from "../../accounts/accountMenu";
import { accountLabel, initialsOf, profileOf } from "../../accounts/profile";
import { translate } from "../../i18n";
import { useAuth } from "../../providers/AuthProvider";

export interface AccountMenuProps {
  /** The dashboard sections that exist in this build. */
  sections: ReadonlySet<string>;
  onOpenSection(section: AccountSection): void;
  /** Asked before signing out; false keeps the user signed in. */
  beforeSignOut?: SignOutCheck;
}

export function AccountMenu({ sections, onOpenSection, beforeSignOut }: AccountMenuProps) {
  const { user, signOut } = useAuth();
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const closeOutside = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    const closeOnEscape = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    document.addEventListener("pointerdown", closeOutside);
    document.addEventListener("keydown", closeOnEscape);
    return () => {
      document.removeEventListener("pointerdown", closeOutside);
      document.removeEventListener("keydown", closeOnEscape);
    };
  }, [open]);

  if (!user) return null;
  const { displayName } = profileOf(user);
  const label = accountLabel(user);

  const choose = (section: AccountSection) => {
    setOpen(false);
    onOpenSection(section);
  };
  const leave = () => {
    setOpen(false);
    void signOutAfterCheck(beforeSignOut, signOut);
  };

  return (
    <div className="account-menu" ref={root}>
      <button
        type="button"
        className="account-menu-button"
        aria-label={translate("Account: {0}", [label])}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((was) => !was)}
      >
        <span className="account-initials" aria-hidden="true">
          {initialsOf(user)}
        </span>
        <span className="account-name">{label}</span>
      </button>
      {open && (
        <div className="account-menu-popup" role="menu">
          <div className="account-menu-header">
            {displayName !== "" && <strong>{displayName}</strong>}
            <span>{user.email}</span>
            <span>{translate("Area personale")}</span>
          </div>
          {accountMenuEntries(sections).map((entry) => (
            <button key={entry.section} type="button" role="menuitem" onClick={() => choose(entry.section)}>
              {
                // i18n-marked: the labels of the account menu's entries
                translate(entry.label)
              }
            </button>
          ))}
          <button type="button" role="menuitem" onClick={leave}>
            {translate("Esci")}
          </button>
        </div>
      )}
    </div>
  );
}
