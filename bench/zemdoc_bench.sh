#!/bin/sh
# zemdoc on generated projects of 1, 20 and 40 MB: a node and a step
# renamed (found, edited, checked by two compiles, written), against one
# zemc -w all compile of the same document. Medians of 5 runs; doubling the
# document should at most double the time.
# Usage: sh bench/zemdoc_bench.sh BUILD_DIR
set -eu

build=${1:-build}
docs=$build/bench/docs
mkdir -p "$docs"
[ -x "$build/zemdoc" ] || {
  echo "bench: $build/zemdoc is missing" >&2
  exit 1
}

for mb in 1 20 40; do
  doc=$docs/zemdoc-$mb.xml
  if [ ! -f "$doc" ] || [ "$build/bench/docgen" -nt "$doc" ]; then
    "$build/bench/docgen" project --mb $mb -o "$doc"
  fi
done

# median SECONDS... : the middle one of an odd count.
median() {
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# timed COMMAND...: wall seconds of one run; a failed run stops the bench.
timed() {
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$start $end" | awk '{ printf "%.3f", $2 - $1 }'
}

echo
echo "zemdoc: medians of 5 runs, wall s; x zemc = node rename / one zemc -w all"
printf '%-10s %9s %9s %9s %9s %9s\n' document "zemc s" "rename s" "x zemc" \
  "step s" "s per MB"
results=$docs/zemdoc-results.txt
: >"$results"
for mb in 1 20 40; do
  doc=$docs/zemdoc-$mb.xml
  out=$docs/zemdoc-$mb.out.xml
  compile="" rename="" step=""
  for run in 1 2 3 4 5; do
    compile="$compile $(timed "$build/zemc" -m2 -s"$doc" -d"$docs/zemdoc-$mb.py" -w all)"
    rename="$rename $(timed "$build/zemdoc" rename "$doc" 'Trade(T0).Step[1].Node[2]' 900 -o "$out")"
    step="$step $(timed "$build/zemdoc" rename "$doc" 'Trade(T0).Step[1]' 100 -o "$out")"
  done
  c=$(median $compile) r=$(median $rename) n=$(median $step)
  echo "$mb $c $r $n" >>"$results"
  echo "$mb $c $r $n" | awk '{ printf "%-10s %9.3f %9.3f %9.2f %9.3f %9.3f\n",
    $1 " MB", $2, $3, ($2 > 0 ? $3 / $2 : 0), $4, $3 / $1 }'
done
awk '{ r[$1] = $3 } END {
  if (r[20] > 0) printf "doubling 20 -> 40 MB: rename time x%.2f\n", r[40] / r[20]
}' "$results"
