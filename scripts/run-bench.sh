#!/usr/bin/env bash
# The benchmarks, each a ratio measured side by side in one run. A benchmark
# that fails does not keep the others from running; the status says so.
set -uo pipefail
cd "$(dirname "$0")/.."
failed=()
for bench in build/bin/*_bench; do
  printf '\n==== %s ====\n' "$(basename "$bench")"
  "$bench" || failed+=("$(basename "$bench")")
done
printf '\n==== glass to glass (Chromium) ====\n'
bench/glass_to_glass.sh || failed+=(glass_to_glass)
if ((${#failed[@]})); then
  printf '\nfailed: %s\n' "${failed[*]}"
  exit 1
fi
