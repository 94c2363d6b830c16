#!/usr/bin/env bash
# The tax invoice renderer side by side with headless Chromium printing the
# same invoice from HTML in the same font (whole processes, as browser-based
# invoicing runs them), and with libharu drawing the same page in process.
# Prints the figures; the files it compares are left in a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/ensure-packages chromium libhpdf-dev time bc
cmake --preset ci >/dev/null
cmake --build --preset ci --target tax_invoice_bench >/dev/null
bench=build/ci/tax_invoice_bench
work=$(mktemp -d)
echo "files in $work"

runs=${RUNS:-5}
ours_runs=$((runs * 20))

# Sums the wall-clock and processor seconds (user and system, the process
# and the children it waited for) of COUNT runs of a command.
measure() {
  local count=$1
  shift
  local total_wall=0 total_cpu=0 line
  for i in $(seq "$count"); do
    line=$(/usr/bin/time -f '%e %U %S' "$@" 2>&1 >/dev/null | tail -1)
    total_wall=$(echo "$total_wall + $(echo "$line" | cut -d' ' -f1)" | bc -l)
    total_cpu=$(echo "$total_cpu + $(echo "$line" | cut -d' ' -f2) + $(echo "$line" | cut -d' ' -f3)" | bc -l)
  done
  echo "$(echo "scale=1; 1000 * $total_wall / $count" | bc -l) $(echo "scale=1; 1000 * $total_cpu / $count" | bc -l)"
}

"$bench" html "$work/invoice.html"
chromium_pdf() {
  local profile
  profile=$(mktemp -d "$work/profile-XXXXXX")
  chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$profile" --no-pdf-header-footer --print-to-pdf="$work/chromium.pdf" \
    "file://$work/invoice.html"
}
export -f chromium_pdf
export work
read -r chromium_wall chromium_cpu < <(measure "$runs" bash -c chromium_pdf)
read -r ours_wall ours_cpu < <(measure "$ours_runs" "$bench" one "$work/ours.pdf")
"$bench" haru "$work/libharu.pdf"

echo "whole process, 10-line invoice with its QR code (mean of $runs and $ours_runs runs):"
printf '  %-38s %10s %12s %8s\n' "" "wall ms" "processor ms" "bytes"
printf '  %-38s %10s %12s %8s\n' "headless Chromium --print-to-pdf" "$chromium_wall" "$chromium_cpu" \
  "$(stat -c %s "$work/chromium.pdf")"
printf '  %-38s %10s %12s %8s\n' "kestrelle tax invoice (fonts loaded)" "$ours_wall" "$ours_cpu" \
  "$(stat -c %s "$work/ours.pdf")"
echo "  Chromium / kestrelle: $(echo "scale=0; $chromium_wall / $ours_wall" | bc -l)x wall-clock," \
  "$(echo "scale=0; $chromium_cpu / $ours_cpu" | bc -l)x processor time"
echo
echo "in process, processor time of one core:"
"$bench" batch "${COUNT:-10000}"
echo "libharu's file: $(stat -c %s "$work/libharu.pdf") bytes"
