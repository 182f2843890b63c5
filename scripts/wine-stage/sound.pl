#!/usr/bin/perl
# Reads a recording of what a program played (a WAV file of 16-bit PCM, as
# parec writes it) for the Wine stage, in windows of 5 ms.
#
#   sound.pl <wav> <from> <split> [<end>]
#   sound.pl --data-offset <wav>
#
# prints one line of name=value pairs about the stretch from <from> to
# <split> seconds (the program playing) and the one from <split> to <end>
# seconds (after it stopped; the end of the recording when left out):
#   seconds  the recording's length
#   level    the loudest window from <from> to <split>, in dBFS (-120 for silence)
#   beats    the sounds that start there after at least 60 ms of quiet
#   first    the first of them, in seconds (-1 when there is none)
#   last     the last of them
#   spacing  the lower quartile of the times between two of them that follow
#            each other, in ms (audio that falls behind for a moment only
#            ever lengthens such a time)
#   tone     the median pitch of those sounds (from their zero crossings), in Hz
#   after    the loudest window from <split> to <end>, in dBFS
#   tail     the length of that stretch the recording holds, in seconds
# A window is quiet below -45 dBFS. With --data-offset it prints where the
# file's samples begin (the byte after the "data" chunk's header), which the
# recorder writes before any sample. Exits with 2, saying why, for a file it
# cannot read.
use strict;
use warnings;

sub fail { print STDERR "sound.pl: @_\n"; exit 2; }

my $offset_only = @ARGV && $ARGV[0] eq '--data-offset';
shift(@ARGV) if $offset_only;
my ($file, $from, $split, $end) = @ARGV;
defined($offset_only ? $file : $split) or fail("usage: sound.pl <wav> <from> <split> [<end>] | --data-offset <wav>");

open(my $in, '<:raw', $file) or fail("cannot read $file: $!");
my $data = do { local $/; <$in> };
close($in);
length($data) >= 12 && substr($data, 0, 4) eq 'RIFF' && substr($data, 8, 4) eq 'WAVE' or fail("$file is not a WAV file");

# The chunks: "fmt " for the format; "data" to its stated size or, while the
# writer is still at it (it states the size when it closes the file), to the
# end of the file.
my ($channels, $rate, $bits, $samples);
my $at = 12;
while ($at + 8 <= length($data)) {
    my ($id, $size) = unpack('a4 V', substr($data, $at, 8));
    if ($id eq 'fmt ') {
        (my $format, $channels, $rate, undef, undef, $bits) = unpack('v v V V v v', substr($data, $at + 8, 16));
        $format == 1 || $format == 0xFFFE or fail("$file is not PCM");
    } elsif ($id eq 'data') {
        if ($offset_only) {
            print $at + 8, "\n";
            exit 0;
        }
        my $available = length($data) - $at - 8;
        $size = $available if $size == 0 || $size > $available;
        $samples = substr($data, $at + 8, $size);
        last;
    }
    $at += 8 + $size + ($size & 1);
}
defined($channels) && defined($samples) or fail("$file has no format or no data");
$bits == 16 && $channels >= 1 or fail("$file is not 16-bit PCM");

# Each window's level, and its zero crossings, of the channels' mean.
my @values = unpack('s<*', $samples);
my $frames = int(@values / $channels);
my $window = int($rate * 0.005);
my (@level, @crossings);
my $previous = 0;
for (my $start = 0; $start + $window <= $frames; $start += $window) {
    my ($sum, $cross) = (0, 0);
    for my $frame ($start .. $start + $window - 1) {
        my $value = 0;
        $value += $values[$frame * $channels + $_] for 0 .. $channels - 1;
        $value /= $channels * 32768;
        $sum += $value * $value;
        $cross++ if ($value >= 0) != ($previous >= 0);
        $previous = $value;
    }
    my $rms = sqrt($sum / $window);
    push @level, $rms > 1e-6 ? 20 * log($rms) / log(10) : -120;
    push @crossings, $cross;
}

my $seconds = $frames / $rate;
$end = $seconds if !defined($end) || $end > $seconds;
my $first_before = $from > 0 ? int($from / 0.005) : 0;
my $last_before = int($split / 0.005);
my $first_after = int($split / 0.005);
my $last_after = int($end / 0.005);

my ($loudest, $after) = (-120, -120);
my (@onsets, @pitches);
my ($quiet, $sounding, $cross, $count) = (12, 0, 0, 0);  # quiet windows before the start count as quiet
for my $i (0 .. $#level) {
    if ($i >= $first_before && $i < $last_before) {
        $loudest = $level[$i] if $level[$i] > $loudest;
        if ($level[$i] >= -45) {
            if ($quiet >= 12) {
                push @onsets, $i * 0.005;
                ($sounding, $cross, $count) = (1, 0, 0);
            }
            if ($sounding) {
                $cross += $crossings[$i];
                $count++;
            }
            $quiet = 0;
        } else {
            if ($sounding && $count) {
                push @pitches, $cross / 2 / ($count * 0.005);
            }
            $sounding = 0;
            $quiet++;
        }
    } elsif ($i >= $first_after && $i < $last_after) {
        $after = $level[$i] if $level[$i] > $after;
    }
}
push @pitches, $cross / 2 / ($count * 0.005) if $sounding && $count;

sub median {
    my @sorted = sort { $a <=> $b } @_;
    return @sorted ? $sorted[int(@sorted / 2)] : 0;
}
sub lower_quartile {
    my @sorted = sort { $a <=> $b } @_;
    return @sorted ? $sorted[int(@sorted / 4)] : 0;
}
my @gaps = map { ($onsets[$_] - $onsets[$_ - 1]) * 1000 } 1 .. $#onsets;
my $last_window = $last_after < @level ? $last_after : scalar(@level);
my $tail = $last_window > $first_after ? ($last_window - $first_after) * 0.005 : 0;
printf "seconds=%.3f level=%.1f beats=%d first=%.3f last=%.3f spacing=%.0f tone=%.0f after=%.1f tail=%.3f\n",
    $seconds, $loudest, scalar(@onsets), @onsets ? $onsets[0] : -1, @onsets ? $onsets[-1] : -1,
    lower_quartile(@gaps), median(@pitches), $after, $tail;
