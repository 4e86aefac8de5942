#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the app need; skips what is present.
# Then the browser tests' one npm package (playwright-core), when node_modules lacks it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config git
  libsimdjson-dev rapidjson-dev nlohmann-json3-dev libcli11-dev
  libicu-dev libturbojpeg0-dev libjpeg62-turbo-dev libpng-dev liburiparser-dev
  libfreetype-dev libsqlite3-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-bin gnuplot-nox fonts-dejavu-core jq
  chromium
  libfiu-dev fiu-utils
  clang-14 libclang-rt-14-dev
)
# Node.js runs the browser tests; a machine may already have its own build of it.
if ! command -v node >/dev/null 2>&1; then packages+=(nodejs); fi
if ! command -v npm >/dev/null 2>&1; then packages+=(npm); fi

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

if [[ ! -d "$root/node_modules/playwright-core" ]]; then
  echo "Installing the browser tests' npm package (npm ci)"
  (cd "$root" && npm ci --no-audit --no-fund)
fi
