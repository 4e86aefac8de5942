#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the app need; skips what is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsimdjson-dev rapidjson-dev nlohmann-json3-dev libcli11-dev
  libicu-dev libturbojpeg0-dev libjpeg62-turbo-dev libpng-dev liburiparser-dev
  libfreetype-dev libsqlite3-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-bin gnuplot-nox fonts-dejavu-core
  clang-14 libclang-rt-14-dev fiu-utils libfiu-dev
)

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
