#!/usr/bin/env bash
# Brings a machine up to what `make test` needs, and says plainly what is missing when it
# cannot: the Debian packages (compilers, clang-format, CMake, GoogleTest, fairymax, XBoard under Xvfb,
# polyglot, ImageMagick, Node.js, Fairy-Stockfish, the Windows and aarch64 cross compilers with
# wine and qemu-aarch64 to run what they build) and the match runner's npm packages (its
# referee, ffish, and Fairy-Stockfish's WebAssembly build, which knows all four games).
#
# As root the missing Debian packages are installed with apt-get; otherwise the script prints
# the apt-get line to run and stops. The npm packages are installed from tools/match's lock
# file into tools/match/node_modules. Without a network it lists what it could not install.
#
# Usage: tools/prerequisites.sh [--check]     --check: install nothing, only report
# Exit status: 0 everything is there, 1 something is missing.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

check_only=false
[[ ${1:-} == --check ]] && check_only=true

# Debian package, and the command or file that shows it is there (none: ask dpkg).
packages=(
  "g++:g++"
  "clang:clang++"
  "libclang-rt-14-dev:"
  "clang-format-14:clang-format-14"
  "cmake:cmake"
  "make:make"
  "libgtest-dev:"
  "fairymax:/usr/games/fairymax"
  "fairy-stockfish:/usr/games/fairy-stockfish"
  "xboard:/usr/games/xboard"
  "polyglot:/usr/games/polyglot"
  "xvfb:Xvfb"
  "x11-apps:xwd"
  "imagemagick:/usr/bin/convert"
  "nodejs:node"
  "npm:npm"
  "g++-mingw-w64-x86-64-posix:x86_64-w64-mingw32-g++-posix"
  "wine:wine"
  "wine64:/usr/lib/wine/wine64"
  "g++-aarch64-linux-gnu:aarch64-linux-gnu-g++"
  "qemu-user-static:qemu-aarch64-static"
)

missing=()
for entry in "${packages[@]}"; do
  package=${entry%%:*} probe=${entry#*:}
  if [[ -z $probe ]]; then
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  elif [[ $probe == /* ]]; then
    [[ -e $probe ]] || missing+=("$package")
  else
    command -v "$probe" >/dev/null 2>&1 || missing+=("$package")
  fi
done

if [[ ${#missing[@]} -gt 0 ]]; then
  echo "prerequisites: missing Debian packages: ${missing[*]}"
  if $check_only; then
    exit 1
  fi
  if [[ $(id -u) -ne 0 ]]; then
    echo "prerequisites: not root, so not installing them. Run:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! apt-get update -qq || ! apt-get install -y -qq "${missing[@]}"; then
    echo "prerequisites: could not install ${missing[*]} (no network or no package source?)."
    echo "  Install them with: apt-get install -y ${missing[*]}"
    exit 1
  fi
fi

# The match runner's npm packages (the referee ffish, fairy-stockfish-nnue.wasm), from the lock file.
if [[ ! -f tools/match/node_modules/ffish/package.json || ! -f tools/match/node_modules/fairy-stockfish-nnue.wasm/package.json ]]; then
  echo "prerequisites: the match runner's npm packages (ffish, fairy-stockfish-nnue.wasm) are missing in tools/match/node_modules"
  if $check_only; then
    exit 1
  fi
  if ! npm ci --prefix tools/match --no-audit --no-fund; then
    echo "prerequisites: npm could not install them (no network?). With a network run:"
    echo "  npm ci --prefix tools/match"
    exit 1
  fi
fi
echo "prerequisites: everything make test needs is installed"
