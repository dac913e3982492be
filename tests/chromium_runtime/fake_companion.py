#!/usr/bin/python3
"""A stand-in for duvrel-relay --relay-connect, for the runtime's handshake test.

It first connects as a stranger would (a wrong token) and notes what the runtime does with that
connection, then connects with the token from its environment and reports that the browser could
not start. What it saw goes to the file named by FAKE_COMPANION_LOG.
"""
import os
import socket
import sys


def main():
    log = open(os.environ["FAKE_COMPANION_LOG"], "a")
    args = sys.argv[1:]
    if len(args) != 2 or args[0] != "--relay-connect" or not args[1].startswith("127.0.0.1:"):
        log.write("bad arguments %r\n" % (args,))
        return 2
    port = int(args[1].split(":", 1)[1])
    token = os.environ.get("DUVREL_RELAY_TOKEN", "")
    log.write("token length %d\n" % len(token))

    stranger = socket.create_connection(("127.0.0.1", port), timeout=20)
    stranger.sendall(b"0123456789abcdef0123456789abcdef0123456789abcdef\0")
    try:
        got = stranger.recv(4096)
        log.write("stranger: %s\n" % ("closed without a byte" if got == b"" else "got %r" % got))
    except OSError as error:
        log.write("stranger: %s\n" % error)
    stranger.close()

    companion = socket.create_connection(("127.0.0.1", port), timeout=20)
    companion.sendall(token.encode() + b"\0")
    companion.sendall(b'{"relay":"failed","error":"no browser on this machine"}\0')
    log.write("companion: reported failure\n")
    log.flush()
    try:
        companion.recv(4096)
    except OSError:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
