#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo, as the desktop's own tools
# read them (without the network).
#   validate_test.sh ENTRY.desktop METAINFO.xml
set -u
failed=0
desktop-file-validate "$1" || { echo "FAIL: desktop-file-validate $1"; failed=1; }
appstreamcli validate --no-net --pedantic "$2" || { echo "FAIL: appstreamcli validate $2"; failed=1; }
# The metainfo names the entry it describes, and both name the same icon and program.
id=$(basename "$1" .desktop)
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$2" || { echo "FAIL: metainfo launches no $id.desktop"; failed=1; }
grep -qx "Icon=$id" "$1" || { echo "FAIL: the entry's icon is not $id"; failed=1; }
grep -q "<screenshot type=\"default\">" "$2" || { echo "FAIL: no default screenshot"; failed=1; }
exit $failed
