#!/usr/bin/env bash
# Installs the Debian packages that are missing (skipping what is present).
#
#   scripts/install-deps.sh app     what building and running the app needs
#   scripts/install-deps.sh tests   that, plus the tests, benchmarks, browser tests and fuzzing
#                                   (and the browser tests' npm package when node_modules lacks it)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
profile="${1:-tests}"

app_packages=(
  build-essential cmake ninja-build pkg-config
  libsimdjson-dev rapidjson-dev nlohmann-json3-dev libcli11-dev
  libicu-dev libturbojpeg0-dev libjpeg62-turbo-dev libpng-dev liburiparser-dev
  libfreetype-dev libsqlite3-dev libcpp-httplib-dev
  libboost1.81-dev libqrencode-dev libjemalloc-dev zlib1g-dev libwebp-dev libsodium-dev
  fonts-dejavu-core
)
test_packages=(
  git libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-bin gnuplot-nox jq
  python3-fonttools python3-brotli
  chromium
  libfiu-dev fiu-utils slowhttptest
  clang-14 libclang-rt-14-dev
)
case "$profile" in
  app) packages=("${app_packages[@]}") ;;
  tests) packages=("${app_packages[@]}" "${test_packages[@]}")
    # Node.js runs the browser tests; a machine may already have its own build of it.
    if ! command -v node >/dev/null 2>&1; then packages+=(nodejs); fi
    if ! command -v npm >/dev/null 2>&1; then packages+=(npm); fi ;;
  *) echo "install-deps.sh: unknown profile '$profile' (app or tests)" >&2; exit 64 ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# `npm ls` fails when a package of the lock file is missing or at another version.
if [[ "$profile" == tests ]] && ! (cd "$root" && npm ls --depth=0 >/dev/null 2>&1); then
  echo "Installing the browser tests' npm packages (npm ci)"
  (cd "$root" && npm ci --no-audit --no-fund)
fi
