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
SRC="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
cd "$SRC" || exit 2
find . -name '*.cpp' -o -name '*.h' | sort | perl -e '
use strict;
use warnings;
my $status = 0;
while (my $file = <STDIN>) {
    chomp $file;
    next if $file =~ m{^\./core/WholeFile\w*\.(?:cpp|h)$};
    open(my $fh, "<", $file) or die "$file: $!";
    my $text = do { local $/; <$fh> };
    close $fh;
    # Comments go, strings stay (a flag is never in a string).
    $text =~ s{/\*.*?\*/}{ }gs;
    $text =~ s{//[^\n]*}{}g;
    my $n = 0;
    for my $line (split /\n/, $text) {
        $n++;
        my $opensToWrite =
            $line =~ /\bQSaveFile\b/
            || $line =~ /\b(?:std::)?(?:o?fstream|basic_ofstream)\b/
            || $line =~ /\bf(?:re)?open\s*\(/
            || $line =~ /\bO_(?:WRONLY|RDWR|CREAT|APPEND|TRUNC)\b/
            || ($line =~ /\b(?:QIODevice|QFile|QIODeviceBase)::(?:WriteOnly|ReadWrite|Append|Truncate)\b/
                && $line !~ /\bNewOnly\b/);
        if ($opensToWrite) {
            (my $shown = $line) =~ s/^\s+//;
            print "$file: line $n: $shown\n";
            $status = 1;
            last;
        }
    }
}
exit $status;
'
