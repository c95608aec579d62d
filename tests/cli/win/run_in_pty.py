#!/usr/bin/env python3
"""Runs a command in a pseudo-terminal of its own, so that a Windows
program run under wine gets a console; passes its output on and ends with
its exit code.

    run_in_pty.py COMMAND [ARGUMENTS...]
"""

import os
import pty
import sys


def main():
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(sys.argv[1], sys.argv[1:])
    while True:
        try:
            data = os.read(fd, 4096)
        except OSError:
            break
        if not data:
            break
        sys.stdout.buffer.write(data)
        sys.stdout.buffer.flush()
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status)


if __name__ == "__main__":
    sys.exit(main())
