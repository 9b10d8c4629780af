#!/bin/sh
# Side-by-side redraw times of two or more builds of ui_bench (e.g. before and after a
# toolkit change), alternating runs so that a busy machine affects them alike:
#   scripts/ui-redraw-compare.sh [-n ROUNDS] BENCH_A BENCH_B [BENCH_C ...]
# Prints per screen the median over the rounds of each build's median redraw (us) and each
# build's ratio to the first.
set -eu
rounds=7
if [ "${1:-}" = "-n" ]; then
    rounds=$2
    shift 2
fi
[ $# -ge 2 ] || { echo "usage: $0 [-n ROUNDS] BENCH_A BENCH_B [...]" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
i=0
while [ "$i" -lt "$rounds" ]; do
    b=0
    for bench in "$@"; do
        # Section 1 rows: "   <screen name>   <us>   <pixels>".
        "$bench" --redraw | awk -v b="$b" '/^   [A-Z]/ && NF >= 3 && $NF ~ /^[0-9]+$/ {
            name = $1; for (k = 2; k <= NF - 2; k++) name = name "_" $k
            print b, name, $(NF - 1) }' >>"$out/times"
        b=$((b + 1))
    done
    i=$((i + 1))
done
awk -v n="$#" '
function median(key,   m, j, k, t, v) {
    m = cnt[key]
    for (j = 1; j <= m; j++) v[j] = val[key, j]
    for (j = 1; j <= m; j++) for (k = j + 1; k <= m; k++) if (v[k] < v[j]) { t = v[j]; v[j] = v[k]; v[k] = t }
    return (m % 2) ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
}
{ key = $1 SUBSEP $2; val[key, ++cnt[key]] = $3; if (!($2 in seen)) { seen[$2] = 1; order[++names] = $2 } }
END {
    printf "%-22s", "screen (us, median)"
    for (b = 0; b < n; b++) printf " %9s", "build " b
    for (b = 1; b < n; b++) printf " %9s", b "/0"
    printf "\n"
    for (s = 1; s <= names; s++) {
        printf "%-22s", order[s]
        for (b = 0; b < n; b++) { m[b] = median(b SUBSEP order[s]); printf " %9.1f", m[b] }
        for (b = 1; b < n; b++) printf " %9.2f", m[b] / m[0]
        printf "\n"
    }
}' "$out/times"
