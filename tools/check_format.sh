#!/bin/sh
# Fails when a tracked C or C++ source is not formatted as the repository's .clang-format
# says, with the clang-format release the project pins (14): other releases format some
# constructs differently. Lists the files that differ.
#   tools/check_format.sh          check
#   tools/check_format.sh --fix    format them in place
set -eu
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || true)
if [ -z "$format" ]; then
    echo "clang-format-14 is missing (apt-get install clang-format-14)" >&2
    exit 2
fi
if [ "${1:-}" = "--fix" ]; then
    git ls-files '*.h' '*.cpp' '*.c' | xargs "$format" -i
    exit 0
fi
unformatted=$(git ls-files '*.h' '*.cpp' '*.c' | while read -r file; do
    "$format" --dry-run --Werror "$file" >/dev/null 2>&1 || echo "$file"
done)
if [ -n "$unformatted" ]; then
    echo "not formatted (tools/check_format.sh --fix):" >&2
    echo "$unformatted" >&2
    exit 1
fi
