#!/usr/bin/env bash
# Checks that every C++ file of the tree (src, tests, bench, fuzz) is laid
# out as .clang-format says; any difference fails and is shown. Exits 77
# (ctest's skip) when clang-format is not installed.
#   scripts/clang-format-check.sh        check
#   scripts/clang-format-check.sh --fix  lay the files out in place
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
format="$(command -v clang-format || true)"
if [ -z "$format" ]; then
  echo "clang-format is not installed: check skipped"
  exit 77
fi
cd "$here"
mapfile -d '' files < <(find src tests bench fuzz \( -name '*.cc' -o -name '*.h' \) -print0 | sort -z)
if [ "${1:-}" = "--fix" ]; then
  "$format" -i "${files[@]}"
  exit 0
fi
"$format" --dry-run --Werror "${files[@]}"
