#!/usr/bin/env bash
# Installs the Debian packages needed to build, test and run Longshot.
# Only packages that are not already installed are fetched; when everything
# is present the script exits immediately without touching apt.
set -euo pipefail

# Add new build/runtime dependencies here.
PACKAGES=(
    build-essential
    clang
    libclang-rt-dev
    cmake
    pkg-config
    clang-format
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    libsqlite3-dev
    nlohmann-json3-dev
    libglm-dev
    libsdl2-dev
    libepoxy-dev
    libbullet-dev
    libstb-dev
    fonts-dejavu-core
    xvfb
    xauth
    desktop-file-utils
    python3
)

if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "install-deps: dpkg-query not found; this script supports Debian/Ubuntu only" >&2
    exit 1
fi

missing=()
for pkg in "${PACKAGES[@]}"; do
    status="$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)"
    if [[ "$status" != "install ok installed" ]]; then
        missing+=("$pkg")
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    echo "install-deps: all ${#PACKAGES[@]} packages already installed"
    exit 0
fi

echo "install-deps: installing missing packages: ${missing[*]}"

if [[ "$(id -u)" -eq 0 ]]; then
    SUDO=()
elif command -v sudo >/dev/null 2>&1; then
    SUDO=(sudo)
else
    echo "install-deps: not running as root and sudo is not available." >&2
    echo "install-deps: install these packages manually: ${missing[*]}" >&2
    exit 1
fi

"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"

# Verify that everything ended up installed.
still_missing=()
for pkg in "${missing[@]}"; do
    status="$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)"
    if [[ "$status" != "install ok installed" ]]; then
        still_missing+=("$pkg")
    fi
done
if [[ ${#still_missing[@]} -ne 0 ]]; then
    echo "install-deps: failed to install: ${still_missing[*]}" >&2
    exit 1
fi

echo "install-deps: done"
