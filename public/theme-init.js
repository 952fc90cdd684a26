// Runs before the first paint so a light-theme user never sees the dark default flash.
(function () {
  var theme;
  try {
    theme = window.localStorage.getItem("av-schematic-theme");
  } catch (e) {
    theme = null;
  }
  if (theme !== "dark") document.documentElement.setAttribute("data-theme", "light");
})();
