# Shared by the checks that read the sources. Reads each C++ file named on standard input
# (one a line, from the current folder), comments dropped and strings kept (a flag or a
# call is never in a string), and prints the first line of each that matches any of the
# line patterns, as "file: line n: text", unless the file's name matches the skipped
# one. Exits 1 when a line is printed.
#   Usage: find ... | perl scan-sources.pl <skipped file pattern> <line pattern>...
use strict;
use warnings;
my ($skipped, @patterns) = @ARGV;
my $status = 0;
while (my $file = <STDIN>) {
    chomp $file;
    next if $file =~ m{$skipped};
    open(my $fh, "<", $file) or die "$file: $!";
    my $text = do { local $/; <$fh> };
    close $fh;
    $text =~ s{/\*.*?\*/}{ }gs;
    $text =~ s{//[^\n]*}{}g;
    my $n = 0;
    for my $line (split /\n/, $text) {
        $n++;
        next unless grep { $line =~ /$_/ } @patterns;
        (my $shown = $line) =~ s/^\s+//;
        print "$file: line $n: $shown\n";
        $status = 1;
        last;
    }
}
exit $status;
