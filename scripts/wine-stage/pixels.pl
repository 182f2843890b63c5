#!/usr/bin/perl
# Reads pixels of screenshots taken with `xwd -root` (32-bit pixels, least
# significant byte first: blue, green, red, unused) for the Wine stage.
#
#   pixels.pl at <xwd> <x>,<y> [<x>,<y> ...]   "r g b" of each point, one line each
#   pixels.pl count <xwd> <WxH+X+Y> <test>      pixels of the rectangle for which <test>, a
#                                               Perl expression over $r, $g and $b, holds
#   pixels.pl diff <xwd> <xwd> <WxH+X+Y> [<d>]  pixels of the rectangle that differ by more
#                                               than <d> (default 0) in any channel
#   pixels.pl uneven <xwd> <WxH+X+Y> [<d>]      pixels of the rectangle that differ from its
#                                               first pixel by more than <d> (default 0) in
#                                               any channel: 0 for a rectangle of one colour
#   pixels.pl mask <xwd> <WxH+X+Y> <test>       the pixels of the rectangle for which <test>
#                                               holds, cut to their bounding box: one line of
#                                               "#" and "." per row; nothing when none does
#   pixels.pl colours <xwd> <WxH+X+Y>           how many different colours the rectangle holds
#
# Exits with 2, saying why, for a screenshot it cannot read or a rectangle
# outside it.
use strict;
use warnings;

sub fail { print STDERR "pixels.pl: @_\n"; exit 2; }

# The screenshot's pixel rows: (data, offset, bytes per row, width, height).
sub load {
    my ($file) = @_;
    open(my $in, '<:raw', $file) or fail("cannot read $file: $!");
    local $/;
    my $data = <$in>;
    close($in);
    fail("$file is no X window dump") if length($data) < 100;
    my @h = unpack('N25', $data);
    # byte order 0 (least significant first), 32 bits a pixel
    fail("$file: unexpected pixel layout") unless $h[7] == 0 && $h[11] == 32;
    my $offset = $h[0] + $h[19] * 12;
    fail("$file is cut short") if length($data) < $offset + $h[12] * $h[5];
    return { data => \$data, offset => $offset, line => $h[12], width => $h[4], height => $h[5] };
}

sub rectangle {
    my ($shot, $text) = @_;
    my ($w, $h, $x, $y) = $text =~ /^(\d+)x(\d+)\+(\d+)\+(\d+)$/ or fail("not a rectangle: $text");
    fail("rectangle $text lies outside the ${\ $shot->{width}}x${\ $shot->{height}} screenshot")
        if $x + $w > $shot->{width} || $y + $h > $shot->{height} || $w == 0 || $h == 0;
    return ($w, $h, $x, $y);
}

# The bytes of one rectangle row.
sub row {
    my ($shot, $x, $y, $w) = @_;
    return substr(${ $shot->{data} }, $shot->{offset} + $y * $shot->{line} + $x * 4, $w * 4);
}

my $command = shift(@ARGV) // '';
if ($command eq 'at') {
    my $shot = load(shift(@ARGV));
    for my $point (@ARGV) {
        my ($x, $y) = $point =~ /^(\d+),(\d+)$/ or fail("not a point: $point");
        my ($b, $g, $r) = unpack('C3', row($shot, $x, $y, 1));
        print "$r $g $b\n";
    }
} elsif ($command eq 'count' && @ARGV == 3) {
    my $shot = load($ARGV[0]);
    my ($w, $h, $x, $y) = rectangle($shot, $ARGV[1]);
    my $test = eval "sub { my (\$r, \$g, \$b) = \@_; $ARGV[2] }" or fail("bad test $ARGV[2]: $@");
    my $count = 0;
    for my $line ($y .. $y + $h - 1) {
        my @bytes = unpack('C*', row($shot, $x, $line, $w));
        for (my $i = 0; $i < @bytes; $i += 4) {
            $count++ if $test->($bytes[$i + 2], $bytes[$i + 1], $bytes[$i]);
        }
    }
    print "$count\n";
} elsif ($command eq 'diff' && (@ARGV == 3 || @ARGV == 4)) {
    my ($first, $second) = (load($ARGV[0]), load($ARGV[1]));
    my ($w, $h, $x, $y) = rectangle($first, $ARGV[2]);
    rectangle($second, $ARGV[2]);
    my $tolerance = $ARGV[3] // 0;
    my $count = 0;
    for my $line ($y .. $y + $h - 1) {
        my ($a, $b) = (row($first, $x, $line, $w), row($second, $x, $line, $w));
        next if $a eq $b;
        my @p = unpack('C*', $a);
        my @q = unpack('C*', $b);
        for (my $i = 0; $i < @p; $i += 4) {
            $count++ if abs($p[$i] - $q[$i]) > $tolerance || abs($p[$i + 1] - $q[$i + 1]) > $tolerance ||
                        abs($p[$i + 2] - $q[$i + 2]) > $tolerance;
        }
    }
    print "$count\n";
} elsif ($command eq 'uneven' && (@ARGV == 2 || @ARGV == 3)) {
    my $shot = load($ARGV[0]);
    my ($w, $h, $x, $y) = rectangle($shot, $ARGV[1]);
    my $tolerance = $ARGV[2] // 0;
    my @first = unpack('C3', row($shot, $x, $y, 1));
    my $count = 0;
    for my $line ($y .. $y + $h - 1) {
        my @p = unpack('C*', row($shot, $x, $line, $w));
        for (my $i = 0; $i < @p; $i += 4) {
            $count++ if abs($p[$i] - $first[0]) > $tolerance || abs($p[$i + 1] - $first[1]) > $tolerance ||
                        abs($p[$i + 2] - $first[2]) > $tolerance;
        }
    }
    print "$count\n";
} elsif ($command eq 'mask' && @ARGV == 3) {
    my $shot = load($ARGV[0]);
    my ($w, $h, $x, $y) = rectangle($shot, $ARGV[1]);
    my $test = eval "sub { my (\$r, \$g, \$b) = \@_; $ARGV[2] }" or fail("bad test $ARGV[2]: $@");
    my @rows;
    for my $line ($y .. $y + $h - 1) {
        my @bytes = unpack('C*', row($shot, $x, $line, $w));
        my $text = '';
        for (my $i = 0; $i < @bytes; $i += 4) {
            $text .= $test->($bytes[$i + 2], $bytes[$i + 1], $bytes[$i]) ? '#' : '.';
        }
        push(@rows, $text);
    }
    my @inked = grep { $rows[$_] =~ /#/ } 0 .. $#rows;
    if (@inked) {
        my ($left, $right) = ($w, -1);
        for my $text (@rows[$inked[0] .. $inked[-1]]) {
            $left = $-[0] if $text =~ /#/ && $-[0] < $left;
            $right = length($`) if $text =~ /#[^#]*$/ && length($`) > $right;
        }
        print substr($_, $left, $right - $left + 1), "\n" for @rows[$inked[0] .. $inked[-1]];
    }
} elsif ($command eq 'colours' && @ARGV == 2) {
    my $shot = load($ARGV[0]);
    my ($w, $h, $x, $y) = rectangle($shot, $ARGV[1]);
    my %seen;
    for my $line ($y .. $y + $h - 1) {
        my $bytes = row($shot, $x, $line, $w);
        $seen{substr($bytes, $_ * 4, 3)} = 1 for 0 .. $w - 1;
    }
    print scalar(keys %seen), "\n";
} else {
    fail("usage: pixels.pl at <xwd> <x>,<y>... | count <xwd> <WxH+X+Y> <test> | diff <xwd> <xwd> <WxH+X+Y> [<d>] | " .
         "uneven <xwd> <WxH+X+Y> [<d>] | mask <xwd> <WxH+X+Y> <test> | colours <xwd> <WxH+X+Y>");
}
