#!/usr/bin/env bash
# The tax invoice renderer side by side with headless Chromium printing the
# same invoice from HTML in the same font (whole processes, as browser-based
# invoicing runs them), and with libharu drawing the same page in process.
# Prints the figures; the files it compares are left in a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/ensure-packages chromium libhpdf-dev
cmake --preset ci >/dev/null
cmake --build --preset ci --target tax_invoice_bench >/dev/null
bench=build/ci/tax_invoice_bench
work=$(mktemp -d)
echo "files in $work"

now() { date +%s%N; }
runs=${RUNS:-5}

"$bench" html "$work/invoice.html"
chromium_total=0
for i in $(seq "$runs"); do
  profile="$work/profile-$i"
  mkdir "$profile"
  start=$(now)
  chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$profile" --no-pdf-header-footer --print-to-pdf="$work/chromium.pdf" \
    "file://$work/invoice.html" >/dev/null 2>&1
  chromium_total=$((chromium_total + $(now) - start))
done

ours_runs=$((runs * 20))
start=$(now)
for i in $(seq "$ours_runs"); do "$bench" one "$work/ours.pdf"; done
ours_total=$(($(now) - start))
"$bench" haru "$work/libharu.pdf"

chromium_ms=$(echo "scale=1; $chromium_total / $runs / 1000000" | bc)
ours_ms=$(echo "scale=2; $ours_total / $ours_runs / 1000000" | bc)
echo "whole process, 10-line invoice with its QR code (mean of $runs and $ours_runs runs):"
printf '  %-40s %10s ms %8s bytes\n' "headless Chromium --print-to-pdf" "$chromium_ms" \
  "$(stat -c %s "$work/chromium.pdf")"
printf '  %-40s %10s ms %8s bytes\n' "kestrelle tax invoice (fonts loaded)" "$ours_ms" \
  "$(stat -c %s "$work/ours.pdf")"
echo "  Chromium / kestrelle: $(echo "scale=0; $chromium_total * $ours_runs / $runs / $ours_total" | bc)x"
echo
echo "in process, processor time of one core:"
"$bench" batch "${COUNT:-10000}"
echo "libharu's file: $(stat -c %s "$work/libharu.pdf") bytes"
