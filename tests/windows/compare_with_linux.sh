#!/usr/bin/env bash
# The Windows converter, run under wine, must write exactly the bytes the
# Linux converter writes: every picture of the BMP corpus as DIMGROB_P (LF
# and CR LF) and ICON statements, standard input, --help, an image written
# over an existing file, a batch (to standard output and into -o DIR), and
# a file name outside ASCII. The error messages and exit statuses must
# match too.
#
#   compare_with_linux.sh LINUX_CLI WINDOWS_CLI_EXE CORPUS_DIR
#
# Expects WINEPREFIX and a running wineserver (script/test-windows).
set -uo pipefail
linux=$1
windows=$2
corpus=$3
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
cases=0
differing=

# Runs one converter: its standard output, standard error and exit status
# go to $work/<side>.out, .err and .status.
run_side() {
  local side=$1 input=$2
  shift 2
  local program=$linux
  local -a runner=()
  if [ "$side" = windows ]; then
    program=$windows
    runner=("$wine")
  fi
  "${runner[@]}" "$program" "$@" <"$input" >"$work/$side.out" 2>"$work/$side.err"
  echo $? >"$work/$side.status"
}

# Whether both sides wrote the same; names the first part that differs.
same() {
  for part in status out err; do
    if ! cmp -s "$work/linux.$part" "$work/windows.$part"; then
      differing=$part
      return 1
    fi
  done
}

# Both sides on the same arguments and input; any difference fails. A
# Windows run that differs is run once more before it counts: wine itself
# now and then loses a program's start, which is no fault of the program.
compare() {
  local what=$1 input=$2
  shift 2
  cases=$((cases + 1))
  run_side linux "$input" "$@"
  run_side windows "$input" "$@"
  same && return
  run_side windows "$input" "$@"
  same && return
  echo "DIFFERS ($differing): $what" >&2
  diff <(head -c 400 "$work/linux.$differing") <(head -c 400 "$work/windows.$differing") | head -6 >&2
  failures=$((failures + 1))
}

cd "$work" || exit 1
: >empty
for file in "$corpus"/*/*.bmp; do
  name=$(basename "$(dirname "$file")")/$(basename "$file")
  cp "$file" in.bmp
  compare "dimgrob $name" empty dimgrob in.bmp
  compare "dimgrob --crlf $name" empty dimgrob --crlf in.bmp
  compare "icon $name" empty icon in.bmp
done
sample=$(ls "$corpus"/g/*.bmp | head -1)
cp "$sample" sample.bmp
compare "dimgrob from standard input" sample.bmp dimgrob -
compare "icon from standard input" sample.bmp icon -
compare "--help" empty --help
compare "a batch with a missing file" empty dimgrob sample.bmp missing.bmp sample.bmp
compare "a folder as input" empty dimgrob .

# image -o over an existing file, and the file it leaves.
"$linux" dimgrob sample.bmp >statement.txt
for kind in png bmp; do
  echo old >linux.$kind
  echo old >windows.$kind
  cases=$((cases + 1))
  "$linux" image -o linux.$kind statement.txt 2>/dev/null
  "$wine" "$windows" image -o windows.$kind statement.txt 2>/dev/null
  if ! cmp -s linux.$kind windows.$kind; then
    echo "DIFFERS: image -o over an existing .$kind" >&2
    failures=$((failures + 1))
  fi
done

# A batch into -o DIR: the same statement files.
mkdir -p linux-dir windows-dir
cp sample.bmp second.bmp
"$linux" dimgrob --crlf -o linux-dir sample.bmp second.bmp 2>/dev/null
"$wine" "$windows" dimgrob --crlf -o windows-dir sample.bmp second.bmp 2>/dev/null
for name in sample second; do
  cases=$((cases + 1))
  if ! cmp -s "linux-dir/$name.txt" "windows-dir/$name.txt"; then
    echo "DIFFERS: dimgrob -o DIR, $name.txt" >&2
    failures=$((failures + 1))
  fi
done

# A name outside ASCII, as input and as output.
cp sample.bmp "ĉielarko-精灵.bmp"
compare "a non-ASCII input name" empty dimgrob "ĉielarko-精灵.bmp"
cases=$((cases + 1))
"$wine" "$windows" image -o "ĉielarko-精灵.png" statement.txt 2>"$work/windows.err"
"$linux" image -o expected.png statement.txt
if ! cmp -s expected.png "ĉielarko-精灵.png"; then
  echo "DIFFERS: image -o to a non-ASCII name ($(cat "$work/windows.err"))" >&2
  failures=$((failures + 1))
fi

echo "$cases cases compared, $failures differ"
[ "$failures" -eq 0 ]
