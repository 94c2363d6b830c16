#!/usr/bin/env bash
# kestrelle-einvoice pdf side by side with its peers, in one run:
#  - whole processes on one 10-line e-invoice document carrying the portal's
#    answer (so its signed QR code is drawn): headless Chromium printing an
#    HTML rendering of that document in the same font, as browser-based
#    invoicing runs it, against the pdf command writing it with -o;
#  - in process, processor time per invoice: the renderer against libharu
#    drawing the same page;
#  - a batch of COUNT generated documents through the pdf command with
#    --out-dir, without the portal's answer and with it, and through check,
#    the floor of reading and checking them.
# Prints the figures; the files compared are left in a temporary folder.
# RUNS (default 5) sets the runs of each whole-process figure; COUNT
# (default 10000) the documents of the batch and of the in-process loops.
set -euo pipefail
export LC_ALL=C # bc and printf write and read decimal points
cd "$(dirname "$0")/../.."
tools/ensure-packages bench-tax-invoice
cmake --preset ci >/dev/null
cmake --build --preset ci --target tax_invoice_bench kestrelle-einvoice einvoice_generate >/dev/null
bench=build/ci/tax_invoice_bench
einvoice=build/ci/kestrelle-einvoice
generate=build/ci/einvoice_generate
work=$(mktemp -d)
echo "files in $work"

runs=${RUNS:-5}
ours_runs=$((runs * 20))
count=${COUNT:-10000}
# Generated documents are dated in the 20 days before this day, and every
# command is told it is this day, so the figures do not move with the clock.
today=2026-07-15

# Sets mean_wall and mean_cpu to the mean wall-clock and processor
# milliseconds (user and system, of the process and its children) of COUNT
# runs of a command, after one run not counted (to warm the disk cache).
# With --fresh DIR, DIR is removed before each run, outside the timing. A
# run that fails stops the script.
measure() {
  local count=$1
  shift
  local fresh=
  if [ "$1" = --fresh ]; then
    fresh=$2
    shift 2
  fi
  local total_wall=0 total_cpu=0 timing wall user sys
  for i in $(seq 0 "$count"); do
    [ -z "$fresh" ] || rm -rf "$fresh"
    if ! timing=$({
      TIMEFORMAT='%3R %3U %3S'
      time "$@" >/dev/null 2>"$work/stderr"
    } 2>&1); then
      echo "failed: $*" >&2
      cat "$work/stderr" >&2
      exit 1
    fi
    read -r wall user sys <<<"$timing"
    [ "$i" -gt 0 ] || continue
    total_wall=$(echo "$total_wall + $wall" | bc -l)
    total_cpu=$(echo "$total_cpu + $user + $sys" | bc -l)
  done
  mean_wall=$(echo "scale=1; 1000 * $total_wall / $count" | bc -l)
  mean_cpu=$(echo "scale=1; 1000 * $total_cpu / $count" | bc -l)
}

# The one document: a business-to-business supply between two states, 10
# lines, with the portal's IRN, acknowledgement and signed QR code.
"$generate" --portal 1 10 8 "$today" >"$work/invoice.json"
"$bench" html "$work/invoice.json" "$work/invoice.html"
"$bench" haru "$work/invoice.json" "$work/libharu.pdf"
chromium_pdf() {
  local profile
  profile=$(mktemp -d "$work/profile-XXXXXX")
  chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$profile" --no-pdf-header-footer --print-to-pdf="$work/chromium.pdf" \
    "file://$work/invoice.html"
}
measure "$runs" chromium_pdf
chromium_wall=$mean_wall chromium_cpu=$mean_cpu
measure "$ours_runs" "$einvoice" pdf --today "$today" -o "$work/kestrelle.pdf" "$work/invoice.json"
ours_wall=$mean_wall ours_cpu=$mean_cpu

# The batch: the same generated documents without the portal's answer and
# with it.
"$generate" "$count" 10 42 "$today" >"$work/batch.jsonl"
"$generate" --portal "$count" 10 42 "$today" >"$work/batch-portal.jsonl"
measure "$runs" "$einvoice" check --today "$today" "$work/batch.jsonl"
check_wall=$mean_wall check_cpu=$mean_cpu
measure "$runs" --fresh "$work/pdf" "$einvoice" pdf --today "$today" --out-dir "$work/pdf" \
  "$work/batch.jsonl"
plain_wall=$mean_wall plain_cpu=$mean_cpu
plain_files=$(find "$work/pdf" -name '*.pdf' | wc -l)
plain_bytes=$(du -sb "$work/pdf" | cut -f1)
measure "$runs" --fresh "$work/pdf" "$einvoice" pdf --today "$today" --out-dir "$work/pdf" \
  "$work/batch-portal.jsonl"
portal_wall=$mean_wall portal_cpu=$mean_cpu
portal_files=$(find "$work/pdf" -name '*.pdf' | wc -l)
portal_bytes=$(du -sb "$work/pdf" | cut -f1)
rm -rf "$work/pdf"
if [ "$plain_files" -ne "$count" ] || [ "$portal_files" -ne "$count" ]; then
  echo "the pdf command wrote $plain_files and $portal_files files of $count documents" >&2
  exit 1
fi

ratio() { printf '%.1f' "$(echo "$1 / $2" | bc -l)"; }
row() { printf '  %-46s %10s %12s %10s\n' "$@"; }
echo
echo "whole process, one 10-line document with its QR code" \
  "(mean of $runs and $ours_runs runs after one not counted):"
row "" "wall ms" "processor ms" "bytes"
row "headless Chromium --print-to-pdf of its HTML" "$chromium_wall" "$chromium_cpu" \
  "$(stat -c %s "$work/chromium.pdf")"
row "kestrelle-einvoice pdf -o" "$ours_wall" "$ours_cpu" "$(stat -c %s "$work/kestrelle.pdf")"
echo "  Chromium / kestrelle: $(ratio "$chromium_wall" "$ours_wall")x wall-clock," \
  "$(ratio "$chromium_cpu" "$ours_cpu")x processor time"
echo
echo "in process, the same document:"
"$bench" batch "$work/invoice.json" "$count" "$work/batch-portal.jsonl"
echo "  libharu's file: $(stat -c %s "$work/libharu.pdf") bytes"
echo
echo "whole process, $count generated 10-line documents (mean of $runs runs after one not counted):"
batch_row() {
  printf '  %-46s %10.2f %12.2f %10.0f %12.1f\n' "$1" "$(echo "$2 / 1000" | bc -l)" \
    "$(echo "$3 / 1000" | bc -l)" "$(echo "1000 * $count / $2" | bc -l)" \
    "$(echo "1000 * $3 / $count" | bc -l)"
}
printf '  %-46s %10s %12s %10s %12s\n' "" "wall s" "processor s" "docs/s" "proc us/doc"
batch_row "kestrelle-einvoice check (read, price, check)" "$check_wall" "$check_cpu"
batch_row "kestrelle-einvoice pdf --out-dir, no answer" "$plain_wall" "$plain_cpu"
batch_row "kestrelle-einvoice pdf --out-dir, QR drawn" "$portal_wall" "$portal_cpu"
echo "  files written: $((plain_bytes / count)) bytes a document without the answer," \
  "$((portal_bytes / count)) with it"
