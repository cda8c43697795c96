#!/bin/sh
# The workspace part of `make bench`: zembuild on 1,000 generated Project
# documents of about 20 KB, against xargs -P of plain zemc at the same
# number of jobs; then a run with nothing to do and one after touching 10
# documents. ZEMC_BENCH_WORKSPACES lists the workspace sizes (default
# 1000; "1000 10000" adds 10,000 documents, about 15 minutes more on two
# cores, timed once rather than three times).
# Usage: sh bench/workspace.sh BUILD_DIR
set -eu

build=${1:-build}
zemc=$build/zemc
zembuild=$build/zembuild
docgen=$build/bench/docgen
base=$build/bench/docs
mkdir -p "$base"
for program in "$zemc" "$zembuild" "$docgen"; do
  [ -x "$program" ] || { echo "bench: $program is missing" >&2; exit 1; }
done

now() { date +%s%N; }
# ms START END
ms() { echo $(( ($2 - $1) / 1000000 )); }
# median of the numbers given
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# workspace N RUNS: times the builds of N documents, RUNS times each, the
# ways taking turns so that the machine's other work weighs on all alike.
workspace() {
  count=$1 runs=$2
  docs=$base/workspace-$count
  out=$base/workspace-$count-out
  if [ ! -f "$docs/doc00000.xml" ] || [ "$docgen" -nt "$docs/doc00000.xml" ]; then
    echo "generating $count documents"
    rm -rf "$docs"
    "$docgen" project --segments 1 --trades 1 --steps 2 --functions 1 \
      --nodes 9 --documents "$count" -o "$docs"
  fi
  list=$base/workspace-$count.args
  ls "$docs" | awk -v d="$docs" -v o="$out" \
    '{ n = $0; sub(/\.xml$/, "", n); print "-s" d "/" $0 " -d" o "/" n ".py" }' >"$list"
  kb=$(du -sk "$docs" | cut -f1)
  for jobs in 1 2; do
    xargs_ms= full_ms= noop_ms= touched_ms=
    for run in $(seq "$runs"); do
      rm -rf "$out" && mkdir -p "$out"
      start=$(now)
      xargs -P "$jobs" -n 2 "$zemc" -m2 <"$list" >/dev/null
      xargs_ms="$xargs_ms $(ms "$start" "$(now)")"

      rm -rf "$out"
      start=$(now)
      "$zembuild" -B -j "$jobs" -o "$out" "$docs"/*.xml >/dev/null
      full_ms="$full_ms $(ms "$start" "$(now)")"

      start=$(now)
      "$zembuild" -j "$jobs" -o "$out" "$docs"/*.xml >/dev/null
      noop_ms="$noop_ms $(ms "$start" "$(now)")"

      ls "$docs" | awk 'NR % 97 == 1' | head -n 10 | (cd "$docs" && xargs touch)
      start=$(now)
      "$zembuild" -j "$jobs" -o "$out" "$docs"/*.xml >"$base/workspace-touched.txt"
      touched_ms="$touched_ms $(ms "$start" "$(now)")"
      compiled=$(grep -c 'ZEMC:OK!$' "$base/workspace-touched.txt" || true)
      [ "$compiled" = 10 ] || {
        echo "bench: touching 10 documents compiled $compiled" >&2
        exit 1
      }
    done
    x=$(median $xargs_ms) f=$(median $full_ms) n=$(median $noop_ms) t=$(median $touched_ms)
    awk -v c="$count" -v kb="$kb" -v j="$jobs" -v x="$x" -v f="$f" -v n="$n" -v t="$t" 'BEGIN {
      printf "%6d docs %5.1f MB  -j%d  %9.2f %9.2f %6.2f  %8d %7.2f%%  %9.2f\n",
             c, kb / 1024, j, x / 1000, f / 1000, f / x, n, 100 * n / f, t / 1000
    }'
  done
}

echo
echo "zembuild on a workspace: medians; xargs s = xargs -P J of plain zemc,"
echo "full s = zembuild -B -j J, ratio = full / xargs (target 1.2 at most);"
echo "no-op ms = zembuild with nothing to do, % of full (target under 2%);"
echo "touched s = zembuild after touching 10 documents"
echo "  documents   size    jobs  xargs s    full s  ratio  no-op ms  % full  touched s"
for count in ${ZEMC_BENCH_WORKSPACES:-1000}; do
  runs=3
  [ "$count" -le 1000 ] || runs=1
  workspace "$count" "$runs"
done
