#!/usr/bin/env bash
# The engine alone locks the database file: it tells a dead writer's journal from a live
# one's by asking whether anyone holds a lock on its bytes, so any lock of the program's
# there (a read lock too) keeps a half-written commit in the file. Fails, naming the file
# and the line, when a source file takes, tests or waits for a lock (fcntl's lock
# commands and lock types, flock, lockf) or calls the lock methods of the engine's open
# file, outside the two that lock files of the program's own: the export's lock file
# (accountslink/ExportLock.*) and the whole-file writer's temporaries (core/WholeFile*).
# Usage: check-file-locks.sh [src folder]
set -u
HERE="$(cd "$(dirname "$0")" && pwd)"
SRC="${1:-$HERE/../src}"
cd "$SRC" || exit 2
find . -name '*.cpp' -o -name '*.h' | sort | perl "$HERE/scan-sources.pl" \
    '^\./(?:accountslink/ExportLock|core/WholeFile\w*)\.(?:cpp|h)$' \
    '\bF_(?:OFD_)?(?:SETLKW?|GETLK)(?:64)?\b' \
    '\bF_(?:RD|WR|UN)LCK\b' \
    '\bflock\s*\(' \
    '::flock\b' \
    '\bLOCK_(?:SH|EX|UN)\b' \
    '\blockf(?:64)?\s*\(' \
    '\bx(?:Lock|Unlock|CheckReservedLock)\b'
