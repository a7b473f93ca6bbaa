#!/usr/bin/env bash
# What order and despatch a unit is on, its price, and whether it is in stock, sold,
# returned or at the supplier change only in the unit place (the folder stock/unitplace/,
# with the moves of stock/StockMoves.cpp under it). The connections refuse most such writes
# as they are prepared (data/Database.h); this reads the source for the rest, and for
# paths no test runs. Reads every source file's statements (comments dropped, the string
# pieces of each statement joined) and fails, naming the file and the statement, when one
# outside those files
#  - updates stock_items or released_items setting Sales_Order_No, Despatch_No,
#    Allocated, Sales_Price, Status or Return_No, or a Location of 'SUPPLIER' (also
#    through a table name chosen in the code, in a file that names a unit table),
#  - deletes from either table (also from a table chosen in the code, in such a file),
#    or inserts into released_items,
#  - inserts into stock_items, but for booking new units in (purchasing/BookIn.cpp,
#    stock/UnitAdd.cpp),
#  - replaces units (REPLACE INTO, INSERT OR REPLACE, UPDATE OR REPLACE: the rows a
#    REPLACE puts out of its way go without the engine asking), booking in too,
#  - calls a move (ReleaseStockItem, ReleaseStockItemWhere, ReturnItem).
# A table is found as the text names it: bare, after main. or temp., quoted. What the
# text does not hold (a column name filled in by the code, a value bound) it cannot see.
# Usage: check-unit-writes.sh [src folder]
set -u
SRC="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
cd "$SRC" || exit 2
find . -name '*.cpp' -o -name '*.h' | sort | perl -e '
use strict;
use warnings;
my %place = map { $_ => 1 } qw(./stock/StockMoves.cpp ./stock/StockMoves.h);
my %creates = map { $_ => 1 } qw(./purchasing/BookIn.cpp ./stock/UnitAdd.cpp);
# A unit table as a statement may name it: with a schema, quoted, or both.
my $q = qr/(?:\\?["`\[\]])/;
my $unitTable = qr/(?:$q?(?:main|temp)$q?\s*\.\s*)?$q?(?:stock_items|released_items)\b$q?/i;
my $into = qr/(?:INSERT(?:\s+OR\s+\w+)?|REPLACE)\s+INTO(?:\s+$q?(?:main|temp)$q?\s*\.)?\s*/i;
my $watched = qr/\b(?:Sales_Order_No|Despatch_No|Allocated|Sales_Price|Status|Return_No)\s*=|\bLocation\s*=\s*\x27SUPPLIER\x27/i;
my $status = 0;
while (my $file = <STDIN>) {
    chomp $file;
    next if $place{$file} || $file =~ m{^\./stock/unitplace/};
    open(my $fh, "<", $file) or die "$file: $!";
    local $/;
    my $text = <$fh>;
    close $fh;
    # Statements: code split at semicolons outside strings and comments; each keeps
    # its code (strings blanked) and its strings joined.
    my (@code, @strings);
    my ($code, $str) = ("", "");
    my $i = 0;
    my $n = length $text;
    while ($i < $n) {
        my $c = substr($text, $i, 1);
        if (substr($text, $i, 2) eq "//") { my $e = index($text, "\n", $i); $i = $e < 0 ? $n : $e; next; }
        if (substr($text, $i, 2) eq "/*") { my $e = index($text, "*/", $i + 2); $i = $e < 0 ? $n : $e + 2; next; }
        if ($c eq "\x27") { # a character literal
            my $j = $i + 1;
            $j += (substr($text, $j, 1) eq "\\") ? 2 : 1 while $j < $n && substr($text, $j, 1) ne "\x27";
            $code .= " "; $i = $j + 1; next;
        }
        if ($c eq "\"") {
            my $j = $i + 1;
            my $s = "";
            while ($j < $n && substr($text, $j, 1) ne "\"") {
                if (substr($text, $j, 1) eq "\\") { $s .= substr($text, $j, 2); $j += 2; } else { $s .= substr($text, $j, 1); $j++; }
            }
            $str .= "$s "; $code .= "\"\""; $i = $j + 1; next;
        }
        if ($c eq ";") { push @code, $code; push @strings, $str; ($code, $str) = ("", ""); $i++; next; }
        $code .= $c; $i++;
    }
    push @code, $code; push @strings, $str;
    my $namesUnitTable = join(" ", @strings) =~ /\b(?:stock_items|released_items)\b/i;
    for my $k (0 .. $#code) {
        my ($c, $s) = ($code[$k], $strings[$k]);
        my $shown = $s; $shown =~ s/\s+/ /g; $shown = substr($shown, 0, 160);
        my @why;
        while ($s =~ /\bUPDATE\s+(?:OR\s+\w+\s+)?($unitTable|%\d+|(?=SET\b))\s*(.*?)(?:\bWHERE\b|$)/gsi) {
            my ($table, $set) = ($1, $2);
            next if $table !~ /_items\W*$/i && !$namesUnitTable;
            push @why, "sets a unit column" if $set =~ $watched;
        }
        push @why, "deletes units" if $s =~ /\bDELETE\s+FROM\s+$unitTable/i
            || ($namesUnitTable && $s =~ /\bDELETE\s+FROM\s+(?:%\d+|(?=WHERE\b)|$)/i);
        push @why, "inserts into released_items" if $s =~ /\b$into$q?released_items\b/i
            || ($c =~ /\bInsert(?:Where|Statement)\s*\(/ && $s =~ /^released_items/i);
        push @why, "inserts into stock_items" if !$creates{$file}
            && ($s =~ /\b$into$q?stock_items\b/i || ($c =~ /\bInsert(?:Where|Statement)\s*\(\s*QStringLiteral\(\s*""\s*\)/ && $s =~ /^stock_items/i));
        # A row a REPLACE puts out of its way is deleted without the engine asking.
        push @why, "replaces units" if $s =~ /\b(?:REPLACE\s+INTO|(?:INSERT|UPDATE)\s+OR\s+REPLACE)\s+(?:INTO\s+)?$unitTable/i;
        push @why, "moves a unit" if $c =~ /\b(?:ReleaseStockItem|ReleaseStockItemWhere|ReturnItem)\s*\(/;
        next unless @why;
        $file =~ s{^\./}{};
        print "$file: ", join(", ", @why), " outside the unit place: $shown\n";
        $status = 1;
    }
}
exit $status;
'
