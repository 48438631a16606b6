#!/usr/bin/env bash
# The tests' grep_all answers for the whole of its input under pipefail: a match found before the
# writer has finished does not cut the writer off and fail the pipeline, and no match is still no.
# Usage: grep-all.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/scripts/steps.sh"
source "$root/scripts/helpers.sh"

fail() {
  echo "grep-all: $1" >&2
  exit 1
}

step "grep_all bajo pipefail"
{ echo encontrado; sleep 1; echo resto; } | grep_all -xF encontrado || fail "una coincidencia temprana hizo fallar la tubería"
! { echo otra; sleep 1; echo resto; } | grep_all -xF encontrado || fail "se halló lo que no estaba"
