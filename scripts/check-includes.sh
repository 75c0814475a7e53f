#!/usr/bin/env bash
# Checks that every #include "..." under src/ points down the layers, as
# CMakeLists.txt links them: platform <- settings <- sites, platform <-
# toolkit <- ui, view and listing on sites and ui, app on all. A sub-folder
# is a part of its folder, layered too: in the toolkit screen <- resource <-
# the core (toolkit/*.h) <- controls <- dialogs, and listing's core <-
# listing/exchange; the sub-folders of sites are all of that one layer.
# Prints each include that runs up or sideways, and every loop of headers
# that include each other, and fails if there is one.
#   scripts/check-includes.sh
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)/src"

# The part a path under src/ belongs to: <folder>/<part> for a sub-folder
# (toolkit/controls, listing/exchange), else the top folder (toolkit for the
# toolkit's core).
part_of() {
  case "$1" in
    sites/*) echo "sites" ;;  # one layer; its sub-folders group its features
    */*/*) local rest="${1#*/}"; echo "${1%%/*}/${rest%%/*}" ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

toolkit_all="platform toolkit/screen toolkit/resource toolkit toolkit/controls toolkit/dialogs"
declare -A allowed=(
  [platform]="platform"
  [settings]="platform settings"
  [sites]="platform settings sites"
  [toolkit/screen]="platform toolkit/screen"
  [toolkit/resource]="platform toolkit/screen toolkit/resource"
  [toolkit]="platform toolkit/screen toolkit/resource toolkit"
  [toolkit/controls]="platform toolkit/screen toolkit/resource toolkit toolkit/controls"
  [toolkit/dialogs]="$toolkit_all"
  [ui]="$toolkit_all ui"
  [view]="$toolkit_all ui settings sites view"
  [listing]="$toolkit_all ui settings sites listing"
  [listing/exchange]="$toolkit_all ui settings sites listing listing/exchange"
  [app]="$toolkit_all ui settings sites view listing listing/exchange app"
)

status=0
while IFS= read -r -d '' file; do
  rel="${file#"$src"/}"
  from="$(part_of "$rel")"
  [ -n "$from" ] || continue  # main.cc uses everything
  if [ -z "${allowed[$from]+x}" ]; then
    echo "$rel: folder $from has no place in the layers" >&2
    status=1
    continue
  fi
  while IFS= read -r target; do
    to="$(part_of "$target")"
    [ -n "$to" ] || continue  # a header beside the file's own, or generated
    if [[ " ${allowed[$from]} " != *" $to "* ]]; then
      echo "$rel: includes $target ($from may not use $to)" >&2
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$src" \( -name '*.h' -o -name '*.cc' \) -print0 | sort -z)

# No headers that include each other, however far round: tsort names a loop.
edges=$(cd "$src" && find . -name '*.h' -printf '%P\n' | sort | while IFS= read -r header; do
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$header" |
    while IFS= read -r target; do
      if [ -f "$target" ]; then echo "$header $target"; fi
    done
done)
if ! loops=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null) || [ -n "$loops" ]; then
  echo "headers that include each other in a loop:" >&2
  echo "$loops" >&2
  status=1
fi
exit "$status"
