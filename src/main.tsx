import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { currentLanguage, languageDir, loadInterfaceLanguage } from "./i18n";
import "./styles.css";

const container = document.getElementById("root");
if (!container) throw new Error("index.html has no #root element");

// Nothing shows text before the language table is ready; its load never fails.
void loadInterfaceLanguage().then(() => {
  document.documentElement.lang = currentLanguage;
  document.documentElement.dir = languageDir(currentLanguage);
  createRoot(container).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
});
