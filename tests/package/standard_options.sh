#!/bin/bash
# --help and --version of every installed program: the answer on stdout with status 0, the one
# version for all, a wrong use refused with status 2, and an answer that cannot be written
# reported with status 1.
#
#   standard_options.sh VERSION PROGRAM...
set -u
version=${1:?usage: standard_options.sh VERSION PROGRAM...}
shift
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for program in "$@"; do
  name=$(basename "$program")
  # option, expected status, what the first line of stdout starts with ("" for nothing), and a
  # text stderr holds ("" for nothing)
  while IFS='|' read -r arguments status first error; do
    # shellcheck disable=SC2086
    "$program" $arguments >"$work/out" 2>"$work/err"
    got=$?
    line=$(head -n 1 "$work/out")
    [ "$got" = "$status" ] || fail "$name $arguments: status $got, expected $status"
    if [ -n "$first" ]; then
      [[ $line == "$first"* ]] || fail "$name $arguments: first line \"$line\", expected \"$first...\""
    else
      [ ! -s "$work/out" ] || fail "$name $arguments: wrote to stdout: $line"
    fi
    if [ -n "$error" ]; then
      grep -qF -- "$error" "$work/err" || fail "$name $arguments: stderr lacks \"$error\": $(cat "$work/err")"
    else
      [ ! -s "$work/err" ] || fail "$name $arguments: wrote to stderr: $(cat "$work/err")"
    fi
  done <<CASES
--version|0|$name $version|
--help|0|usage: $name|
--version extra|2||$name: --version takes no arguments
--help --version|2||$name: --help takes no arguments
CASES
  grep -q "License MIT" <("$program" --version) || fail "$name --version names no licence"
  grep -q -- "--version" <("$program" --help) || fail "$name --help does not list --version"
  # A full disk: the answer is lost, and the status says so.
  "$program" --version >/dev/full 2>"$work/err"
  got=$?
  [ "$got" = 1 ] || fail "$name --version >/dev/full: status $got, expected 1"
  grep -q "cannot write" "$work/err" || fail "$name --version >/dev/full: no message"
done

[ "$failures" = 0 ] || exit 1
echo "standard options: $# programs pass"
