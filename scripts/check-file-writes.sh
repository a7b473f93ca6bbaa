#!/usr/bin/env bash
# A file's bytes are written only by the core's whole-file writer (core/WholeFile*.cpp),
# which checks every write, the flush, fsync and the close before the file takes its
# place: a library's word that it wrote is not enough (QSaveFile::commit() says true on
# a full disk). Reads every source file, comments dropped, and fails, naming the file
# and the line, when one outside the writer opens a file to write (QSaveFile, a QFile or
# QIODevice opened WriteOnly, ReadWrite or Append, fstream, fopen, open(2) with a write
# flag). An empty file made only to hold a name (opened NewOnly and closed unwritten) may
# stand anywhere. Usage: check-file-writes.sh [src folder]
set -u
HERE="$(cd "$(dirname "$0")" && pwd)"
SRC="${1:-$HERE/../src}"
cd "$SRC" || exit 2
find . -name '*.cpp' -o -name '*.h' | sort | perl "$HERE/scan-sources.pl" \
    '^\./core/WholeFile\w*\.(?:cpp|h)$' \
    '\bQSaveFile\b' \
    '\b(?:std::)?(?:o?fstream|basic_ofstream)\b' \
    '\bf(?:re)?open\s*\(' \
    '\bO_(?:WRONLY|RDWR|CREAT|APPEND|TRUNC)\b' \
    '^(?!.*\bNewOnly\b).*\b(?:QIODevice|QFile|QIODeviceBase)::(?:WriteOnly|ReadWrite|Append|Truncate)\b'
