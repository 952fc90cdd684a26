# Shared by scripts/run and scripts/test: install what this machine lacks, then build.
# Sourced, not run.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$ROOT/build"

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

install_npm_packages() {
  cd "$ROOT"
  # npm ci again only when the lockfile changed since the last install.
  if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    log "Installing npm packages"
    npm ci --no-audit --no-fund
  fi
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
