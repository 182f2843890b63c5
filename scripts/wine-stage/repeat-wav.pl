#!/usr/bin/perl
# Writes a WAV file of PCM samples with its sound repeated, for the Wine
# stage's run at the real clock:
#
#   repeat-wav.pl <wav> <times> > <longer wav>
#
# The "fmt " chunk is kept; the "data" chunk holds its samples <times> times
# over; other chunks are left out. Exits with 2, saying why, for a file it
# cannot read.
use strict;
use warnings;

sub fail { print STDERR "repeat-wav.pl: @_\n"; exit 2; }

my ($file, $times) = @ARGV;
defined($times) && $times =~ /^[1-9][0-9]*$/ or fail("usage: repeat-wav.pl <wav> <times>");

open(my $in, '<:raw', $file) or fail("cannot read $file: $!");
my $bytes = do { local $/; <$in> };
close($in);
substr($bytes, 0, 4) eq 'RIFF' && substr($bytes, 8, 4) eq 'WAVE' or fail("$file is not a WAV file");

my ($format, $data);
my $at = 12;
while ($at + 8 <= length($bytes)) {
    my ($id, $size) = unpack('a4 V', substr($bytes, $at, 8));
    $at + 8 + $size <= length($bytes) or fail("$file: chunk \"$id\" runs past the end");
    $format = substr($bytes, $at + 8, $size) if $id eq 'fmt ';
    $data = substr($bytes, $at + 8, $size) if $id eq 'data';
    $at += 8 + $size + ($size & 1);
}
defined($format) && defined($data) or fail("$file has no \"fmt \" or no \"data\" chunk");
unpack('v', $format) == 1 or fail("$file does not hold PCM samples");

my $samples = $data x $times;
my $body = 'WAVE' . pack('a4 V', 'fmt ', length($format)) . $format . (length($format) & 1 ? "\0" : '')
    . pack('a4 V', 'data', length($samples)) . $samples;
binmode(STDOUT);
print 'RIFF', pack('V', length($body)), $body;
