#!/bin/sh
# Makes the sample activity report of docs/: 40 calls in a fresh data folder,
# written as PDF by tickvale-cli and turned into PNG pages with pdftoppm.
# Usage: scripts/report-sample.sh [BUILD_DIR]   (default: build)
set -eu
cd "$(dirname "$0")/.."
cli="${1:-build}/bin/tickvale-cli"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8

users="alice alice alice bob"
tasks="Printer setup|Password reset|Network outage|New laptop|Email migration|Backup restore"
reqs="Ann Baker|Bob Chen|Carl Jensen|Dora Ivanova|Eve Ito"
notes="Replaced the toner and cleaned the rollers|Reset and sent the new password by phone|Switch in room 2 rebooted; the floor is back online after the firmware update and a check of every port|Set up with the standard image|Moved 3,200 messages and the calendar|Restored Tuesday's copy of the shared folder"
i=0
while [ $i -lt 40 ]; do
    day=$((1 + i / 8))
    start=$((8 * 60 + (i % 8) * 55))
    stop=$((start + 15 + (i * 7) % 40))
    n=$((i % 6 + 1))
    u=$(echo $users | cut -d' ' -f$((i % 4 + 1)))
    "$cli" --data-dir "$data" add --user "$u" \
        --task "$(echo "$tasks" | cut -d'|' -f$n)" \
        --requester "$(echo "$reqs" | cut -d'|' -f$((i % 5 + 1)))" \
        --date "2026-12-$(printf %02d $day)" \
        --start "$(printf %02d:%02d $((start / 60)) $((start % 60)))" \
        --stop "$(printf %02d:%02d $((stop / 60)) $((stop % 60)))" \
        --rate $((40 + (i % 3) * 15)) \
        --notes "$(echo "$notes" | cut -d'|' -f$n)" \
        --user-field1 "T-$((1000 + i))" --user-field2 "HQ" >/dev/null
    i=$((i + 1))
done
"$cli" --data-dir "$data" report --from 2026-12-01 --to 2026-12-31 \
    --title "December 2026 support calls" --pdf "$data/report.pdf"
pdftoppm -png -r 80 "$data/report.pdf" docs/report-40-calls-page
ls docs/report-40-calls-page-*.png
