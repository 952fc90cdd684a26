# Shared by scripts/run and scripts/test: install what this machine lacks, then build.
# Sourced, not run.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$ROOT/build"
# The unit suites built again under AddressSanitizer and UndefinedBehaviorSanitizer (scripts/test).
SANITIZER_BUILD="$ROOT/build-asan"

# Debian packages the build and the suites need.
APT_PACKAGES=(
  cmake ninja-build pkg-config g++
  libwebkit2gtk-4.1-dev libgtk-3-dev libx11-dev
  libboost1.81-dev nlohmann-json3-dev libssl-dev libsodium-dev libbrotli-dev
  libgtest-dev libgmock-dev
  libpq-dev postgresql
  xvfb x11-apps imagemagick xauth
  curl wrk openssl minisign
  chromium
  poppler-utils qpdf
)

log() { printf '\n==> %s\n' "$*"; }

install_apt_packages() {
  local missing=()
  for pkg in "${APT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "Installing Debian packages: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# npm ci in a folder again only when its lockfile changed since the last install.
npm_ci_when_changed() {
  cd "$1"
  if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    log "Installing npm packages${2:+ ($2)}"
    npm ci --no-audit --no-fund
  fi
}

install_npm_packages() {
  npm_ci_when_changed "$ROOT"
}

# ESLint and dependency-cruiser with the TypeScript they can load (the page's own is the native
# compiler, which has no JavaScript interface): a package of their own in scripts/lint.
install_lint_packages() {
  npm_ci_when_changed "$ROOT/scripts/lint" "lint tools"
  cd "$ROOT"
}

build_web() {
  log "Building the web application"
  (cd "$ROOT" && npm run build)
}

build_native() {
  log "Building the native programs"
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$BUILD" --parallel
}

# Only the suites that run sanitized, unoptimised enough for useful reports; the compressed embedded
# files come from the main build's cache, so build_native runs first.
build_sanitized() {
  log "Building the unit suites with AddressSanitizer and UndefinedBehaviorSanitizer"
  cmake -S "$ROOT" -B "$SANITIZER_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZUNTA_SANITIZE=ON \
    -DZUNTA_BROTLI_CACHE="$BUILD/shell/brotli-cache" >/dev/null
  cmake --build "$SANITIZER_BUILD" --target sanitized_suites --parallel
}
