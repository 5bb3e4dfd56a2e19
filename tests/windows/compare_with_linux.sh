#!/usr/bin/env bash
# The Windows converter, run under wine, must write exactly the bytes the
# Linux converter writes: every picture of the BMP corpus as DIMGROB_P (LF
# and CR LF) and ICON statements, standard input, --help, an image written
# over an existing file, a batch, and a file name outside ASCII. The error
# messages must match too, apart from the program's name.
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

# Both sides on the same arguments and input; any difference fails.
compare() {
  local what=$1 input=$2
  shift 2
  cases=$((cases + 1))
  run_side linux "$input" "$@"
  run_side windows "$input" "$@"
  for part in status out err; do
    if ! cmp -s "$work/linux.$part" "$work/windows.$part"; then
      echo "DIFFERS ($part): $what" >&2
      diff <(head -c 400 "$work/linux.$part") <(head -c 400 "$work/windows.$part") | head -6 >&2
      failures=$((failures + 1))
      return
    fi
  done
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
