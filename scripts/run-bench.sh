#!/usr/bin/env bash
# The benchmarks, each a ratio measured side by side in one run.
set -euo pipefail
cd "$(dirname "$0")/.."
for bench in build/bin/*_bench; do
  printf '\n==== %s ====\n' "$(basename "$bench")"
  "$bench"
done
