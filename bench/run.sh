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
generate project-200mb project --mb 200
generate package-1000 package --components 1000
generate package-20mb package --mb 20

run() {
  "$tools/benchrun" --zemc "$build/zemc" --xmllint xmllint "$@"
}

echo "medians of the runs; peak = largest resident set of zemc;"
echo "xdoc = peak / input size; ratio = zemc wall / xmllint wall"
run --header --label "project 20 MB" --runs 5 --mode 2 \
  --doc "$docs/project-20mb.xml" --script "$docs/project-20mb.py"
run --label "project 20 MB -vt" --runs 5 --mode 2 --virtual \
  --doc "$docs/project-20mb.xml" --script "$docs/project-20mb-vt.py"
run --label "project 200 MB" --runs 3 --mode 2 \
  --doc "$docs/project-200mb.xml" --script "$docs/project-200mb.py"
run --label "package 20 MB" --runs 5 --mode 3 \
  --doc "$docs/package-20mb.xml" --script "$docs/package-20mb.py"
run --label "package 1000 components" --runs 5 --mode 3 \
  --doc "$docs/package-1000.xml" --script "$docs/package-1000.py"
