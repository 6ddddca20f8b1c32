#!/usr/bin/env bash
# Rebuilds fonts/VOSK.TTF and fonts/PIRN.TTF (and the contact sheet) from the
# SMuFL source font, fetched from the npm registry into a temporary folder.
# The build itself never runs this: the generated fonts are committed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
package="@vexflow-fonts/bravura@1.0.2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "$package" >/dev/null && tar xzf ./*.tgz)
src="$work/package"
# Debian's fontTools and Pillow, whatever python3 is first on PATH.
py=/usr/bin/python3
export PYTHONDONTWRITEBYTECODE=1
"$py" "$here/build_fonts.py" "$src/bravura.otf" "$src/metadata.json" "$top/fonts"
{
  cat <<'NOTE'
VOSK.TTF (family "Vosk") and PIRN.TTF (family "Pirn") are derived from the
Bravura music font: its outlines, scaled and placed for this program's byte
codes, plus a few shapes drawn by tools/fonts/build_fonts.py. They are
distributed under new names, as the licence below requires for modified
versions ("Bravura" is a Reserved Font Name), under the same SIL Open Font
License 1.1.

NOTE
  cat "$src/LICENSE.txt"
} > "$top/fonts/OFL.txt"
"$py" "$here/contact_sheet.py" "$top/fonts" "$top/fonts/contact-sheet.png"
echo "fonts written to $top/fonts"
