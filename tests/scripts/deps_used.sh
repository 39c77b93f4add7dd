#!/usr/bin/env bash
# Every library package scripts/deps installs is one the build looks for: its name (without "lib"
# and "-dev") occurs in a CMake file of the source tree. A library nothing uses only costs a fresh
# machine a download. Usage: deps_used.sh SOURCE_DIR
set -euo pipefail
src=$1
# Runtime libraries the compiler itself asks for, not the build files: libFuzzer and the
# sanitizers of clang (scripts/fuzz).
not_named=(libclang-rt-14-dev)

packages=$(sed -n '/^packages=(/,/^)/p' "$src/scripts/deps" | sed '1d;$d')
cmake_files=$(cd "$src" && git ls-files 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake' 2>/dev/null ||
  find . -name CMakeLists.txt -o -name '*.cmake')
[ -n "$packages" ] || { echo "no package list found in scripts/deps" >&2; exit 1; }
status=0
for p in $packages; do
  case $p in lib*-dev) ;; *) continue ;; esac
  for skip in "${not_named[@]}"; do [ "$p" = "$skip" ] && continue 2; done
  name=${p#lib}
  name=${name%-dev}
  if ! (cd "$src" && grep -qi -- "$name" $cmake_files); then
    echo "scripts/deps installs $p, which no CMake file of the build looks for ($name)" >&2
    status=1
  fi
done
exit $status
