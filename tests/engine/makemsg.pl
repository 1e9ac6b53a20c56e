#!/usr/bin/perl
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes Outlook messages (.msg) for the tests: the compound file by OLE::Storage_Lite's writer (the library the
# reading side's msgconvert reads it with), holding the streams Outlook stores a message's properties in.
#
#   makemsg.pl FOLDER
#
# FOLDER/message.msg: a subject, a sender, a plain body, a text attachment and an attached message.
# FOLDER/nested.msg: a message whose attached message holds one, 40 deep, each with a number in its body.
# FOLDER/attached.msg: the same, 40 deep, each inner message a .msg file attached as a file.
use strict;
use warnings;
use Encode qw(encode);
use IO::String;
use OLE::Storage_Lite;

my $folder = shift or die "usage: makemsg.pl FOLDER\n";

sub utf16 { return encode('UTF-16LE', shift); }

# A stream named after the property it holds: __substg1.0_ then the property's tag and type in hex.
sub property {
    my ($tag, $type, $data) = @_;
    return OLE::Storage_Lite::PPS::File->new(utf16(sprintf('__substg1.0_%04X%04X', $tag, $type)), $data);
}
sub text { my ($tag, $value) = @_; return property($tag, 0x001F, utf16($value)); }

# The fixed-size properties' stream; this message declares none, only its header (32 bytes at the top, 24 for an
# attached message, 8 for an attachment).
sub properties {
    my ($header, $recipients, $attachments) = @_;
    my $data = "\0" x 8;
    $data .= pack('V4', $recipients, $attachments, $recipients, $attachments) if $header >= 24;
    $data .= "\0" x 8 if $header == 32;
    return OLE::Storage_Lite::PPS::File->new(utf16('__properties_version1.0'), $data);
}

sub recipient {
    my ($name, $address) = @_;
    return OLE::Storage_Lite::PPS::Dir->new(utf16('__recip_version1.0_#00000000'), undef, undef,
        [text(0x3001, $name), text(0x3003, $address), text(0x3002, 'SMTP'), properties(8, 0, 0)]);
}

sub attachment {
    my ($number, @streams) = @_;
    return OLE::Storage_Lite::PPS::Dir->new(utf16(sprintf('__attach_version1.0_#%08X', $number)), undef, undef,
        [@streams, properties(8, 0, 0)]);
}

# The streams of a message: its subject, sender, recipient and plain body, then its attachments.
sub messageStreams {
    my ($header, $subject, $body, @attachments) = @_;
    return (text(0x0037, $subject), text(0x0C1A, 'Ann Sender'), text(0x0C1F, 'ann@example.com'),
        text(0x0C1E, 'SMTP'), text(0x0E04, 'Bob Reader'), text(0x1000, $body),
        recipient('Bob Reader', 'bob@example.com'), properties($header, 1, scalar @attachments), @attachments);
}

# An attached message: the directory __substg1.0_3701000D of an attachment holds the message's own streams.
sub attachedMessage {
    my ($number, $subject, $body, @attachments) = @_;
    my $inner = OLE::Storage_Lite::PPS::Dir->new(utf16('__substg1.0_3701000D'), undef, undef,
        [messageStreams(24, $subject, $body, @attachments)]);
    return attachment($number, text(0x3707, "$subject.msg"), property(0x3705, 0x0003, pack('V', 5)), $inner);
}

sub bytesOf {
    my @streams = @_;
    my $bytes = '';
    my $out = IO::String->new($bytes);
    OLE::Storage_Lite::PPS::Root->new(undef, undef, [@streams])->save($out);
    length $bytes or die "cannot write a message\n";
    return $bytes;
}

sub save {
    my ($name, @streams) = @_;
    open(my $file, '>:raw', "$folder/$name") or die "cannot write $folder/$name\n";
    print $file bytesOf(@streams);
    close($file) or die "cannot write $folder/$name\n";
}

save('message.msg',
    messageStreams(32, 'Quarterly call list', "Hello Bob,\r\nplease call the desk on (212) 555-0147 today.\r\n",
        attachment(0, text(0x3707, 'numbers.txt'), text(0x370E, 'text/plain'),
            property(0x3701, 0x0102, "Night desk 415-555-0123\n")),
        attachedMessage(1, 'Forwarded', "The support line is 303 555 0111.\r\n")));

my $inner;
for my $depth (reverse 1 .. 40) {
    $inner = attachedMessage(0, "Level $depth", sprintf("Level %d: 212-555-%04d\r\n", $depth, $depth),
        defined $inner ? ($inner) : ());
}
save('nested.msg', messageStreams(32, 'Deep', "Top: 617-555-0100\r\n", $inner));

my $file;
for my $depth (reverse 1 .. 40) {
    my @inside = defined $file
        ? (attachment(0, text(0x3707, sprintf('Level %d.msg', $depth + 1)), property(0x3701, 0x0102, $file)))
        : ();
    $file = bytesOf(messageStreams(32, "Level $depth", sprintf("Level %d: 212-555-%04d\r\n", $depth, $depth),
        @inside));
}
save('attached.msg', messageStreams(32, 'Deep', "Top: 617-555-0100\r\n",
    attachment(0, text(0x3707, 'Level 1.msg'), property(0x3701, 0x0102, $file))));
