import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Account and profile",
  intro: "The account menu, at the top right of the projects page, leads to the profile, the preferences and the information about Zunta, and is where you sign out. In the profile you change your details, your password and your open sessions, and you can remove Zunta’s data from this device.",
  features: {
    "account.menu": {
      title: "The account menu",
      where: "Personal area",
      text: "The button with your initials and your name (or email) opens the account menu: it shows your name and email and leads to Profile, Preferences and Information. “Sign out” ends the session.",
      keywords: ["account", "menu", "user", "initials", "sign out", "logout", "log off", "personal area"],
    },
    "account.personal-details": {
      title: "Personal details",
      where: "Profile › Personal details",
      text: "First name, last name, phone and role or title. Your name is shown instead of your email in the account menu. “Save changes” becomes available when you change something and confirms with “Details saved.”.",
      keywords: ["name", "surname", "phone", "job title", "role", "profile", "personal details"],
    },
    "account.account-details": {
      title: "Account details",
      where: "Profile › Account details",
      text: "Read-only information: the email and whether it is verified, the account ID, the sign-in provider, the date the account was created and the last sign-in.",
      keywords: ["email", "account ID", "verified", "last sign-in", "provider", "creation date"],
    },
    "account.change-password": {
      title: "Change the password",
      where: "Profile › Security › Change password",
      text: "Type the current password, the new one and its confirmation, then “Update password”. The new one must have the minimum length shown, match the confirmation and differ from the current one; with a wrong current password nothing changes.",
      keywords: ["password", "change password", "new password", "security", "credentials"],
    },
    "account.sign-out-others": {
      title: "Sign out of other devices",
      where: "Profile › Security › Other devices",
      text: "If you left a sign-in open on another computer, “Sign out of other devices” ends every other session after a confirmation: this device stays signed in, the others must sign in again.",
      keywords: ["sessions", "other devices", "disconnect", "computer", "security", "sign-in"],
    },
    "account.remove-device-data": {
      title: "Remove Zunta’s data from this device",
      where: "Profile › Security › Data on this device",
      text: "Signing out does not delete what Zunta keeps on the device. “Remove Zunta's data from this device” removes, for every account that used it, the saved sign-in, the local projects, the recovery copies, photos and attachments, the local templates, the library, the drafts and the preferences; the account, the cloud data and the exported files stay. It first asks for confirmation with “Continue”; if there is data that exists nowhere else (projects never saved to the cloud, changes not uploaded, attachments…) it lists it and asks “Delete permanently”. Then it signs out and the removal happens at the restart.",
      keywords: ["remove data", "delete data", "clean device", "shared computer", "privacy", "reset", "local data"],
    },
    "account.privacy": {
      title: "Privacy and terms",
      where: "Profile › Privacy and terms",
      text: "The links to the privacy notice and the terms of use, and the address to write to in order to access your data, correct it, ask for its deletion or close the account, even if you can no longer sign in.",
      keywords: ["privacy", "terms", "conditions", "GDPR", "delete account", "close account", "personal data"],
    },
  },
};

export default content;
