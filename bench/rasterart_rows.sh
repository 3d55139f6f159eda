#!/bin/sh
# Renders the artwork manifest's rows many times over (460 rows by default)
# with tools/rasterart and prints the wall time, to see the build step stays
# short as the screens add their rows.
#   bench/rasterart_rows.sh [build folder] [rows]
set -e
build=$(cd "${1:-build}" && pwd)
rows=${2:-460}
src=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
grep -v '^#' "$src/qml/art/manifest.tsv" | grep -v '^$' > "$tmp/base.tsv"
n=0
while [ "$n" -lt "$rows" ]; do
    while IFS= read -r line && [ "$n" -lt "$rows" ]; do
        printf 'Bench%s/%s\n' "$n" "$line" >> "$tmp/manifest.tsv"
        n=$((n + 1))
    done < "$tmp/base.tsv"
done
start=$(date +%s.%N)
FONTCONFIG_FILE="$build/bin/fonts/fonts.conf" "$build/bin/rasterart" \
    "$tmp/manifest.tsv" "$src/qml/art" "$tmp/out" > /dev/null 2>"$tmp/err" || { cat "$tmp/err"; exit 1; }
end=$(date +%s.%N)
echo "rasterart: $rows rows in $(echo "$end - $start" | bc) s on $(nproc) cores"
