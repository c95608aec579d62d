#!/usr/bin/env python3
"""quorvel-cli.exe at a console, as a user at a terminal would meet it: the
key typed at the prompt, never echoed, asked twice for encrypt; Ctrl+C at
the prompt ends the program and leaves the file alone.

Runs the program under wine in a pseudo-terminal, which wine turns into the
program's console:

    console_prompt_test.py WINE_RUN QUORVEL_CLI_EXE
"""

import os
import pty
import re
import select
import shutil
import sys
import tempfile
import termios
import time
import unittest

WINE_RUN = None
CLI = None

KEY = b"Tty5ecrt"
CONTENT = b"0123456789 some video data"
# The cursor and line controls wine's console writes around the text; it
# draws blanks as moves of the cursor to the right.
CURSOR_RIGHT = re.compile(rb"\x1b\[([0-9]*)C")
CONTROLS = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]")


def locked(plain, key):
    return key.ljust(8, b"\0")[:8] + plain[8:] + plain[:8]


class Session:
    """The program in a pseudo-terminal of its own."""

    def __init__(self, args, cwd):
        self.output = b""
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            os.execv(WINE_RUN, [WINE_RUN, CLI] + args)

    def _read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return True
        try:
            data = os.read(self.fd, 4096)
        except OSError:
            return False
        self.output += data
        return bool(data)

    def text(self):
        spaced = CURSOR_RIGHT.sub(lambda m: b" " * int(m.group(1) or b"1"), self.output)
        return CONTROLS.sub(b"", spaced)

    def expect(self, what, timeout=60):
        end = time.time() + timeout
        while what not in self.text():
            if time.time() > end or not self._read(0.2) and what not in self.text():
                raise AssertionError(f"{what!r} never came; the program wrote {self.text()!r}")

    def wait_for_console(self, timeout=60):
        """Until wine's console has taken the terminal over (it switches the
        terminal's own echo off): what is typed before that, the terminal
        itself echoes."""
        end = time.time() + timeout
        while termios.tcgetattr(self.fd)[3] & termios.ECHO:
            if time.time() > end:
                raise AssertionError("wine's console never took the terminal over")
            self._read(0.1)

    def send(self, data):
        # A little at a time, as typed.
        self.wait_for_console()
        time.sleep(0.2)
        for byte in data:
            os.write(self.fd, bytes([byte]))
            time.sleep(0.01)

    def wait(self, timeout=60):
        end = time.time() + timeout
        while time.time() < end:
            done, status = os.waitpid(self.pid, os.WNOHANG)
            if done:
                while self._read(0.1):
                    pass
                os.close(self.fd)
                return os.waitstatus_to_exitcode(status)
            self._read(0.1)
        os.kill(self.pid, 9)
        raise AssertionError(f"the program did not end; it wrote {self.text()!r}")


class ConsolePrompt(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="quorvel-console-")
        os.chmod(self.dir, 0o777)  # the program may run as another user

    def tearDown(self):
        shutil.rmtree(self.dir)

    def write(self, name, content):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(content)
        os.chmod(path, 0o666)

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def run_session(self, args):
        return Session(args, self.dir)

    def assert_key_never_shown(self, session):
        # Not a character of it: each prompt's line stays empty.
        self.assertNotIn(KEY[:3], session.text())
        self.assertNotRegex(session.text(), rb"Key: *[^ \r]")

    def test_encrypt_asks_twice_without_echo(self):
        self.write("movie", CONTENT)
        session = self.run_session(["encrypt", "movie"])
        session.expect(b"Key:")
        session.send(KEY + b"\r")
        session.expect(b"Repeat key:")
        session.send(KEY + b"\r")
        self.assertEqual(session.wait(), 0, session.text())
        self.assert_key_never_shown(session)
        self.assertEqual(self.read("movie"), locked(CONTENT, KEY))

    def test_keys_that_differ_are_refused(self):
        self.write("movie", CONTENT)
        session = self.run_session(["encrypt", "movie"])
        session.expect(b"Key:")
        session.send(KEY + b"\r")
        session.expect(b"Repeat key:")
        session.send(b"Other!Ky\r")
        session.expect(b"quorvel-cli: the keys do not match")
        self.assertEqual(session.wait(), 2)
        self.assert_key_never_shown(session)
        self.assertEqual(self.read("movie"), CONTENT)

    def test_unusable_key_is_refused_before_it_is_asked_again(self):
        self.write("movie", CONTENT)
        session = self.run_session(["encrypt", "movie"])
        session.expect(b"Key:")
        session.send(b"short\r")
        session.expect(b"quorvel-cli: encrypt needs a key of exactly 8 bytes")
        self.assertEqual(session.wait(), 2)
        self.assertNotIn(b"Repeat key", session.text())
        self.assertEqual(self.read("movie"), CONTENT)

    def test_decrypt_asks_once(self):
        self.write("movie", locked(CONTENT, KEY))
        session = self.run_session(["decrypt", "-v", "movie"])
        session.expect(b"Key:")
        session.send(KEY + b"\r")
        session.expect(b"decrypted movie")
        self.assertEqual(session.wait(), 0)
        self.assertNotIn(b"Repeat key", session.text())
        self.assert_key_never_shown(session)
        self.assertEqual(self.read("movie"), CONTENT)

    def test_key_from_standard_input_at_the_console_is_not_echoed(self):
        self.write("movie", locked(CONTENT, KEY))
        session = self.run_session(["decrypt", "--key-file", "-", "movie"])
        session.send(KEY + b"\r")
        self.assertEqual(session.wait(), 0, session.text())
        self.assert_key_never_shown(session)
        self.assertEqual(self.read("movie"), CONTENT)

    def test_ctrl_c_at_the_prompt_ends_the_program_and_touches_nothing(self):
        self.write("movie", CONTENT)
        session = self.run_session(["encrypt", "movie"])
        session.expect(b"Key:")
        session.send(KEY[:4])
        session.send(b"\x03")
        # Under wine the program's exit code after Ctrl+C is not Windows'
        # (STATUS_CONTROL_C_EXIT); what counts is that it ended at once.
        session.wait(timeout=30)
        self.assertNotIn(b"Repeat key", session.text())
        self.assert_key_never_shown(session)
        self.assertEqual(self.read("movie"), CONTENT)


if __name__ == "__main__":
    WINE_RUN, CLI = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    unittest.main(verbosity=2)
