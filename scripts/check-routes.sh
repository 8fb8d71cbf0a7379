#!/usr/bin/env bash
# Fails when code under src/ writes a "/dashboard…" path itself: every path is a constant of the
# route table (src/core/shell/routes.h and routes.cpp), so a renamed screen is renamed once.
# Comments may name paths; string literals may not.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' | grep -v -x -e 'src/core/shell/routes.h' -e 'src/core/shell/routes.cpp')
found="$(perl -ne '
  # Drop // comments, keeping string literals (which may hold "//") as they are.
  (my $code = $_) =~ s{("(?:[^"\\]|\\.)*")|//.*$}{defined $1 ? $1 : ""}ge;
  print "$ARGV:$.: $_" if $code =~ m{"/dashboard};
  close ARGV if eof;
' "${files[@]}")"
if [[ -n "$found" ]]; then
  printf '%s\n' "$found" | sed 's/^/literal route path: /' >&2
  echo "Use the constants of core::DASHBOARD_ROUTES (src/core/shell/routes.h) and routePath()." >&2
  exit 1
fi
