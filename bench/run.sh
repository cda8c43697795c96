#!/bin/sh
# `make bench`: generates the benchmark documents (once per generator
# build) into the build directory and times zemc on them against
# `xmllint --stream --noout`. Usage: sh bench/run.sh BUILD_DIR
set -eu

build=${1:-build}
tools=$build/bench
docs=$build/bench/docs
mkdir -p "$docs"

command -v xmllint >/dev/null 2>&1 || {
  echo "bench: xmllint is missing (package libxml2-utils)" >&2
  exit 1
}

# generate NAME DOCGEN-ARGS...: a document is made again only when the
# generator changed since.
generate() {
  name=$1
  shift
  if [ ! -f "$docs/$name.xml" ] || [ "$tools/docgen" -nt "$docs/$name.xml" ]; then
    echo "generating $name.xml"
    "$tools/docgen" "$@" -o "$docs/$name.xml"
  fi
}

generate project-20mb project --mb 20
generate project-40mb project --mb 40
generate project-200mb project --mb 200
generate package-20mb package --mb 20
generate package-1000 package --components 1000
# A script five times the document: unindented, no debug sections, every
# list and argument call jumping on all eight codes.
generate project-script5x project --mb 10 --nodes 60 --args 1 --jumps 8 \
  --debug 0 --indent 0

results=$docs/results.txt
: >"$results"

# run LABEL RUNS MODE DOC [--virtual]
run() {
  label=$1 runs=$2 mode=$3 doc=$4
  shift 4
  "$tools/benchrun" --zemc "$build/zemc" --xmllint xmllint --label "$label" \
    --runs "$runs" --mode "$mode" --doc "$docs/$doc.xml" \
    --script "$docs/$doc.py" "$@" | tee -a "$results"
}

# Figures from a busy machine say little: the load goes with them.
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "medians of the runs; peak = largest resident set of zemc;"
echo "xdoc = peak / input size; peak max = 2 x input + 16 MB;"
echo "ratio = zemc wall / xmllint wall; floor = cat document + cp script;"
echo "xfloor = zemc wall / floor wall"
"$tools/benchrun" --header-only
run "project 20 MB" 5 2 project-20mb
run "project 20 MB -vt" 5 2 project-20mb --virtual
run "project 20 MB -w all" 9 2 project-20mb --warnings all --versus-plain
run "project 40 MB" 5 2 project-40mb
run "project 200 MB" 3 2 project-200mb
run "package 20 MB" 5 3 package-20mb
run "package 1000 components" 5 3 package-1000
run "project script x5" 5 2 project-script5x

# Doubling the document: how time and memory grow from 20 to 40 MB.
awk '{
  label = substr($0, 1, 24); sub(/ +$/, "", label)
  split(substr($0, 25), f, " ")
  wall[label] = f[3]; peak[label] = f[6]
} END {
  a = "project 20 MB"; b = "project 40 MB"
  if (wall[a] > 0 && peak[a] > 0)
    printf "doubling 20 -> 40 MB: time x%.2f, peak memory x%.2f\n",
           wall[b] / wall[a], peak[b] / peak[a]
}' "$results"
