#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop entry and the AppStream metainfo, checked by the tools the desktop uses.
# Usage: validar.sh path/to/packaging
set -euo pipefail
dir=${1:?usage: validar.sh path/to/packaging}
status=0
for f in "$dir"/*.desktop; do
    out=$(desktop-file-validate "$f" 2>&1) || status=1
    # Hints are advice; anything else it says is a fault.
    if grep -v ': hint: ' <<<"$out" | grep -q .; then echo "$out"; status=1; fi
done
for f in "$dir"/*.metainfo.xml; do
    appstreamcli validate --no-net --explain "$f" || status=1
done
# A second start from the menu must be able to raise the running window: the launcher gives it an
# activation token only for an entry that says it takes part in startup notification.
grep -qx 'StartupNotify=true' "$dir"/*.desktop || { echo "FAIL: the desktop entry does not say StartupNotify=true"; status=1; }
# One id names both files.
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$dir"/*.metainfo.xml)
[ -f "$dir/$id.desktop" ] && [ -f "$dir/$id.metainfo.xml" ] || { echo "FAIL: files not named by the id $id"; status=1; }
grep -qx "<launchable type=\"desktop-id\">$id.desktop</launchable>" <(sed 's/^ *//' "$dir/$id.metainfo.xml") ||
    { echo "FAIL: the metainfo does not launch $id.desktop"; status=1; }
[ $status -eq 0 ] && echo "PASS: $id.desktop and $id.metainfo.xml validate"
exit $status
