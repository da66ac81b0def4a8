#!/usr/bin/python3
"""An FTP server for the upload tests, on a free loopback port (Debian's python3-pyftpdlib).

  ftp_server.py <folder> <user> <password> <port file> [--tls <certificate> <key>]
                [--read-only <folder below the root>]... [--throttle <bytes per second>]
                [--fail-writes <reply code> <part of a file name>]

One account, whose home is the folder, may do everything there, except in the read-only folders
(listing and reading only). With --tls the server speaks explicit TLS (AUTH TLS) and requires it
on the control and data connections. The port is written to the port file once the server
listens; the server runs until it is stopped (SIGTERM). --throttle slows every data connection
down, so that a test can catch a transfer in the middle. --fail-writes answers an upload to a file
whose name holds the part, once all of its data came, with the reply code (451, 452 or 552) and the
words a real server gives with it, as a server whose disk is full or will not take the file does;
the control connection stays open for the next command.
"""
import os
import signal
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.servers import FTPServer

# The replies of vsftpd (451), ProFTPD (452) and RFC 959 (552) to a file they could not store.
WRITE_FAILURES = {
    451: "451 Failure writing to local file.",
    452: "452 Transfer aborted.  No space left on device",
    552: "552 Requested file action aborted. Exceeded storage allocation.",
}


def failing_writes(dtp, code, name_part):
    """The data channel dtp, answering an upload whose file name holds name_part with code."""

    class FailingDtp(dtp):
        def handle_close(self):
            if (not self._closed and self.receive and self.file_obj is not None
                    and name_part in os.path.basename(self.file_obj.name)):
                self.transfer_finished = False
                self._resp = (WRITE_FAILURES[code], lambda *_: None)
                self.close()
                return
            super().handle_close()

    return FailingDtp


def main(argv):
    folder, user, password, port_file = argv[1:5]
    rest = argv[5:]
    certificate = key = None
    read_only = []
    throttle = 0
    fail_writes = None
    while rest:
        if rest[0] == "--tls":
            certificate, key = rest[1], rest[2]
            rest = rest[3:]
        elif rest[0] == "--throttle":
            throttle = int(rest[1])
            rest = rest[2:]
        elif rest[0] == "--fail-writes":
            fail_writes = (int(rest[1]), rest[2])
            rest = rest[3:]
        elif rest[0] == "--read-only":
            read_only.append(rest[1])
            rest = rest[2:]
        else:
            raise SystemExit("unknown argument " + rest[0])

    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, folder, perm="elradfmwMT")
    for below in read_only:
        authorizer.override_perm(user, os.path.join(folder, below), "elr", recursive=True)

    if certificate:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        class DataHandler(TLS_DTPHandler):
            # pyftpdlib 1.5.7 drops a data connection whose TLS handshake is still under way when
            # the client speaks first (fixed upstream by its pull request 612).
            def readable(self):
                if getattr(self, "_ssl_accepting", False):
                    return True
                return super().readable()

        handler = TLS_FTPHandler
        handler.dtp_handler = DataHandler
        handler.certfile = certificate
        handler.keyfile = key
        handler.tls_control_required = True
        handler.tls_data_required = True
    else:
        from pyftpdlib.handlers import FTPHandler
        handler = FTPHandler
    if throttle:
        from pyftpdlib.handlers import ThrottledDTPHandler
        dtp = handler.dtp_handler
        if certificate:
            from pyftpdlib.handlers import TLS_DTPHandler

            class ThrottledTlsDtp(handler.dtp_handler, ThrottledDTPHandler):
                pass
            dtp = ThrottledTlsDtp
        else:
            dtp = ThrottledDTPHandler
        dtp.read_limit = throttle
        dtp.write_limit = throttle
        handler.dtp_handler = dtp
    if fail_writes:
        handler.dtp_handler = failing_writes(handler.dtp_handler, *fail_writes)
    handler.authorizer = authorizer
    # A refused login is answered after a short pause (pyftpdlib's own is 3 s), as by most servers.
    handler.auth_failed_timeout = 0.3
    handler.passive_ports = None
    handler.banner = "upload test server"

    server = FTPServer(("127.0.0.1", 0), handler)
    signal.signal(signal.SIGTERM, lambda *_: server.close_all())
    port = server.socket.getsockname()[1]
    with open(port_file + ".part", "w") as out:
        out.write(str(port))
    os.rename(port_file + ".part", port_file)
    try:
        server.serve_forever(handle_exit=False)
    except Exception:
        pass


if __name__ == "__main__":
    import logging
    logging.basicConfig(level=logging.ERROR)
    main(sys.argv)
