#!/usr/bin/env bash
# Usage: check_showcase.sh SHOWCASE OUTPUT_DIR PYTHON_PACKAGE_DIR
set -euo pipefail
showcase=$1
out=$2
python_dir=$3
render() { PYTHONPATH="$python_dir" /usr/bin/python3 -m vel.trace "$1/report.json" -o "$1/report.html"; }
rm -rf "$out" && mkdir -p "$out/pass" "$out/break"

"$showcase" --out "$out/pass"
render "$out/pass"
for file in report.json report.html report.xml; do
  [ -s "$out/pass/$file" ] || { echo "check: $file missing"; exit 1; }
done
grep -q 'failures="0"' "$out/pass/report.xml" || { echo "check: report.xml has failures"; exit 1; }
# The page holds the screenshots inline: it needs nothing beside it.
grep -q 'data:image/png;base64,' "$out/pass/report.html" || { echo "check: no inline screenshot"; exit 1; }
ls "$out/pass"/*.png >/dev/null || { echo "check: no screenshots"; exit 1; }

if "$showcase" --out "$out/break" --break 3; then
  echo "check: --break 3 exited 0"
  exit 1
fi
ls "$out/break"/03-FAILED-*.png >/dev/null || { echo "check: no screenshot of the failure"; exit 1; }
grep -q 'failures="1"' "$out/break/report.xml" || { echo "check: the failure is not in report.xml"; exit 1; }
render "$out/break"
grep -q '"status": "failed"' "$out/break/report.html" || { echo "check: the page shows no failure"; exit 1; }
grep -q '"opened": 2' "$out/break/report.html" || { echo "check: the page does not open at step 3"; exit 1; }
echo "check: showcase passes, and a broken step fails with its screenshot"
