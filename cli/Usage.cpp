/*
 * Supplies the fixed help and version texts and puts names in quotes for messages. Both texts are
 * literals built into the program and handed out as views, so they need no allocation and stay
 * valid for the whole run, while quoting returns a new string that its caller owns. A name first
 * goes through the check in ShellQuote, which decides between plain quotes and the escaped form.
 * Nothing here prints or keeps state, so the functions can be called in any order.
 */
#include "cli/Usage.h"

#include "cli/ShellQuote.h"

#ifndef QUORVEL_VERSION
#error "QUORVEL_VERSION must be defined by the build"
#endif

// Unlike the version text, this one ends with its own newline, so a caller that adds another
// prints an empty line.
std::string_view HelpText()
{
    // A raw literal: backslashes and double quotes stand for themselves, so "\n" below shows as a
    // backslash and an n, and the line breaks and indentation appear exactly as typed. A closing
    // parenthesis directly followed by a double quote would end the text early.
    return R"(Usage: quorvel-cli encrypt [-k FILE | --key-file FILE] [-v | --verbose]
                           [-r | --recursive] [-j N | --jobs N] [--] FILE...
       quorvel-cli decrypt [-k FILE | --key-file FILE] [-v | --verbose]
                           [-r | --recursive] [-j N | --jobs N] [--] FILE...
       quorvel-cli mend [--dry-run] [--] [FILE...]
       quorvel-cli --help | --version

Locks and unlocks files, chiefly large videos, in place under an 8-byte key,
in the same short time whatever their size.

FILES ARE LOCKED, NOT ENCRYPTED. "encrypt" only swaps a file's first 8 bytes
for the key and keeps those 8 bytes at the file's end; every byte from
offset 8 on stays readable, and the key itself stands in plain view in the
first 8 bytes of the locked file. Do not use this to keep anything secret.

Commands:
  encrypt              lock each FILE under a key of exactly 8 bytes
                       (a file locked twice needs unlocking twice)
  decrypt              unlock each FILE locked with the key; only the key's
                       first 8 bytes count
  mend                 put right what an interrupted batch left (every
                       command does so first), and then each FILE no journal
                       tells of whose last 8 bytes repeat its first 8: they
                       are cut; no key. --dry-run (-n) only says what it
                       would do

Options (after the command, anywhere before "--"):
  -k, --key-file FILE  read the key from the first line of FILE, without its
                       line ending ("\n" or "\r\n"); "-" reads standard input
  -v, --verbose        print "encrypted FILE" or "decrypted FILE" on standard
                       output for each file done, and with -r each entry
                       skipped ("skipped symbolic link FILE", "skipped mount
                       point FILE", "skipped special file FILE")
  -r, --recursive      a FOLDER named means every regular file under it, in
                       order of their names (bytewise), each file once;
                       symbolic links in it are not followed, filesystems
                       mounted in it are not entered, FIFOs, sockets and
                       devices are skipped. Without -r a folder is refused
  -j, --jobs N         hold at most N files at once (1 to 256; 1: one file
                       after another); each file is still changed whole, and
                       messages keep the files' order. By default files are
                       done in chunks of up to 1,024 that wait for the disk
                       together; on FUSE and network filesystems one after
                       another
  --                   end of options: every later argument is a file
  --help               show this help
  --version            show the version

The key is never taken from the command line. Without --key-file it is asked
for at the terminal, without echo (twice for encrypt). A FILE named "-" is the
file of that name, never standard input; write "-- -" or "./-" to be clear.

While a batch runs, a journal in $XDG_STATE_HOME/Tarnwell (else
~/.local/state/Tarnwell; on Windows %LOCALAPPDATA%\Tarnwell) lists the files
it is about to change (never the key), so that a lock or unlock that a kill or
a power cut interrupts is put right at the next start, on standard error:
"quorvel-cli: FILE: an interrupted lock was undone".

Files are done in the order given (several at a time, but reported in that
order, each once it is on the disk; a file named twice is done twice, one
after the other); a file that fails does not stop the others.
Problems are reported on standard error as "quorvel-cli: FILE: MESSAGE".

Exit status:
  0  every file was done (mend: every file is whole)
  1  at least one file was refused ("Invalid key") or failed (mend: left alone)
  2  the command line or the key cannot be used; no file was touched
)";
}

std::string_view VersionText()
{
    // The two literals are joined when compiling, which works only if the build defines
    // QUORVEL_VERSION as a string literal, quotes included.
    return "quorvel-cli " QUORVEL_VERSION;
}

// Works on bytes and accepts any text: an empty one passes the check and gives two quotes with
// nothing between them.
std::string Quoted(std::string_view text)
{
    // ShellEscaped brings its own quotes, so its result goes back unchanged. A name made of a, a
    // tab and b comes back as $'a\tb', on one line.
    if (!ShowsAsItIs(text))
        return ShellEscaped(text);
    // Built by appending: GCC 12 at -O3 takes "'" + std::string + "'" for an
    // overlapping copy (-Wrestrict) and fails a build with warnings as errors.
    std::string quoted;
    // Room for the text and its two quotes, so the appends below need not grow the string: a
    // 3-byte name takes 5.
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    quoted += text;
    quoted += '\'';
    return quoted;
}
