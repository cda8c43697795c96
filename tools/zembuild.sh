#!/bin/sh
# zembuild: compile many documents with zemc, for build rules and CI.
#
#   zembuild [-vt] [-p3] [-w WARNINGS] [-j N] [-B] [-o OUTDIR] DOCUMENT...
#
# zemc always exits 0 and leaves the result in its last line; this wrapper
# reads that line for every document and turns the lot into one exit
# status: 0 when every document compiled, 1 when any failed, 2 for a bad
# command line. It is a POSIX shell script because all it does is start
# zemc and read its output: a shell needs no build and runs wherever zemc
# does. See zembuild(1).
set -u
LC_ALL=C
export LC_ALL
unset CDPATH

# zemc cuts longer paths, and would then write somewhere else.
max_path=299

usage() {
    echo "usage: zembuild [-vt] [-p3] [-w WARNINGS] [-j N] [-B] [-o OUTDIR] DOCUMENT..." >&2
}

# The words zemc gets besides its mode and paths, each quoted for eval, so
# that a -w argument reaches zemc as given whatever it holds.
zemc_words=
add_zemc_word() {
    # The x keeps $( ) from cutting a newline at the end.
    quoted=$(printf '%sx' "$1" | sed "s/'/'\\\\''/g")
    zemc_words="$zemc_words '${quoted%x}'"
}

# zemc alone knows which -w words it takes. Ask it once, with a source that
# does not exist, before anything is compiled: a refused word is a bad
# command line, not a failure of every document, and must not let an
# up-to-date script pass for checked.
check_warning_words() {
    [ "$warnings_given" = 1 ] || return 0
    eval "set -- $zemc_words"
    refusal=$("$zemc" -m2 "$@" "-s$work/none/none.xml" "-d$work/none/none.py" 2>&1 |
        sed -n 's/^ERROR: CODE=191 DESP=//p' | head -n 1)
    [ -z "$refusal" ] || bad_command_line "$refusal"
}

# echo would expand backslashes in some shells; paths are printed as given.
say() {
    printf '%s\n' "$*"
}

bad_command_line() {
    say "zembuild: $*" >&2
    usage
    exit 2
}

processors() {
    getconf _NPROCESSORS_ONLN 2>/dev/null || echo 1
}

# The zemc beside this script wins over the one on PATH, so an installed
# zembuild always drives the zemc it came with.
find_zemc() {
    here=$(dirname -- "$0")
    if [ -f "$here/zemc" ] && [ -x "$here/zemc" ]; then
        say "$here/zemc"
        return 0
    fi
    command -v zemc
}

# Prints the name of the document's root element: the first tag that is
# not a declaration, processing instruction, comment or DOCTYPE. Reads no
# further than that tag.
root_element() {
    awk '
    {
        text = text $0 "\n"
        while ((at = index(text, "<")) > 0) {
            text = substr(text, at)
            if (substr(text, 1, 4) == "<!--") close_with = "-->"
            else if (substr(text, 1, 2) == "<?") close_with = "?>"
            else if (substr(text, 1, 2) == "<!") close_with = ">"
            else {
                if (match(text, /^<[A-Za-z_:][-A-Za-z0-9_:.]*/))
                    print substr(text, 2, RLENGTH - 1)
                exit
            }
            end = index(text, close_with)
            if (end == 0) next
            text = substr(text, end + length(close_with))
        }
        text = ""
    }' "$1"
}

script_for() {
    document=$1
    base=${document##*/}
    name=${base%.*}
    [ -n "$name" ] || name=$base
    if [ -n "$outdir" ]; then
        say "$outdir/$name.py"
    else
        case $document in
            */*) say "${document%/*}/$name.py" ;;
            *) say "$name.py" ;;
        esac
    fi
}

# The path with its directory resolved, so that two spellings of one file
# (zbank.py and ./zbank.py) compare equal.
resolved() {
    directory=$(cd -- "$(dirname -- "$1")" 2>/dev/null && pwd -P) || directory=
    if [ -n "$directory" ]; then
        say "$directory/${1##*/}"
    else
        say "$1"
    fi
}

is_up_to_date() {
    [ "$rebuild" = 0 ] && [ "$1" -nt "$2" ] && [ "$1" -nt "$zemc" ]
}

# Compiles one document and prints its report: one line, followed by
# zemc's lines (indented) when it failed and by its warnings when it did
# not. Returns 1 when the document did not compile.
compile_one() {
    document=$1
    script=$(script_for "$document")
    if [ ! -f "$document" ]; then
        say "$document: no such document"
        return 1
    fi
    root=$(root_element "$document")
    case $root in
        Project) mode=2 ;;
        Package) mode=3 ;;
        *)
            say "$document: the root element is <$root>, neither <Project> nor <Package>"
            return 1
            ;;
    esac
    if is_up_to_date "$script" "$document"; then
        say "$document -> $script: up to date"
        return 0
    fi
    # The paths are attached to their letters: as the next word, one that
    # begins with a dash would be taken for an option.
    eval "set -- $zemc_words"
    log=$("$zemc" "-m$mode" "$@" "-s$document" "-d$script" 2>&1)
    verdict=$(printf '%s\n' "$log" | tail -n 1)
    case $verdict in
        ZEMC:OK!|ZEMC:FAILED!) ;;
        *) verdict="no verdict from zemc" ;;
    esac
    if [ "$verdict" = "ZEMC:OK!" ]; then
        say "$document -> $script: $verdict"
        printf '%s\n' "$log" | grep ': warning: ' | sed 's/^/    /'
        return 0
    fi
    # zemc keeps a failed script; removing it keeps it from passing for
    # an up-to-date one next time.
    rm -f -- "$script"
    say "$document -> $script: $verdict"
    printf '%s\n' "$log" | sed 's/^/    /'
    return 1
}

# Waits for the oldest running compile and prints its report, so reports
# come in the order of the command line whatever order the compiles end in.
finish_oldest() {
    pid=${running%% *}
    running=${running#* }
    finished=$((finished + 1))
    wait "$pid" || failed=1
    cat "$work/$finished"
}

rebuild=0
outdir=
jobs=
warnings_given=0
while getopts ':v:p:w:j:Bo:' option; do
    case $option in
        v) [ "$OPTARG" = t ] || bad_command_line "virtual mode is written -vt"
           add_zemc_word -vt ;;
        p) [ "$OPTARG" = 3 ] || bad_command_line "-p takes 3 (-p3)"
           add_zemc_word -p3 ;;
        w) warnings_given=1
           # As the next word, an argument that begins with a dash would
           # be taken for an option and the -w dropped.
           case $OPTARG in
               -*) add_zemc_word "-w$OPTARG" ;;
               *) add_zemc_word -w
                  add_zemc_word "$OPTARG" ;;
           esac ;;
        j) case $OPTARG in
               ''|*[!0-9]*|0*) bad_command_line "-j takes a number of 1 or more, not '$OPTARG'" ;;
           esac
           jobs=$OPTARG ;;
        B) rebuild=1 ;;
        o) [ -n "$OPTARG" ] || bad_command_line "-o takes a directory"
           outdir=${OPTARG%/}
           [ -n "$outdir" ] || outdir=/ ;;
        :) bad_command_line "-$OPTARG needs an argument" ;;
        *) bad_command_line "unknown option -$OPTARG" ;;
    esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || bad_command_line "no documents"
[ -n "$jobs" ] || jobs=$(processors)

scripts=
for document in "$@"; do
    script=$(script_for "$document")
    [ ${#document} -le $max_path ] || bad_command_line "$document: path longer than $max_path bytes"
    [ ${#script} -le $max_path ] || bad_command_line "$script: path longer than $max_path bytes"
    script=$(resolved "$script")
    [ "$script" != "$(resolved "$document")" ] ||
        bad_command_line "$document: the script would overwrite the document"
    scripts="$scripts$script
"
done
clash=$(printf '%s' "$scripts" | sort | uniq -d | head -n 1)
[ -z "$clash" ] || bad_command_line "more than one document would write $clash"

zemc=$(find_zemc) || {
    echo "zembuild: zemc not found beside zembuild or on PATH" >&2
    exit 1
}
work=$(mktemp -d "${TMPDIR:-/tmp}/zembuild.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
check_warning_words
if [ -n "$outdir" ] && ! mkdir -p -- "$outdir"; then
    say "zembuild: cannot create $outdir" >&2
    exit 1
fi
# Background jobs of a script ignore SIGINT, so stop them here.
trap 'kill $running 2>/dev/null; exit 130' INT
trap 'kill $running 2>/dev/null; exit 143' TERM

failed=0
started=0
finished=0
running=
for document in "$@"; do
    started=$((started + 1))
    compile_one "$document" >"$work/$started" 2>&1 &
    running="$running$! "
    [ $((started - finished)) -lt "$jobs" ] || finish_oldest
done
while [ -n "$running" ]; do
    finish_oldest
done
exit $failed
