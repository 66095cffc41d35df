#!/usr/bin/env python3
"""A loopback SMTP server for the mail tests.

smtpstub.py FOLDER [--no-tls]

Listens on 127.0.0.1 on a free port, with STARTTLS required (a throw-away certificate made by
openssl in FOLDER, cert.pem) unless --no-tls is given, and AUTH (login "login", password "pw").
Recipients beginning "refused" are refused with 550. Writes FOLDER/port once it listens and
appends one line per event to FOLDER/log. Ends when its standard input closes, or after
60 seconds.
"""
import logging
import os
import socket
import ssl
import subprocess
import sys
import threading
import warnings
from email import message_from_bytes, policy

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

warnings.simplefilter("ignore")
logging.disable(logging.WARNING)

folder = sys.argv[1]
tls = "--no-tls" not in sys.argv[2:]
lock = threading.Lock()


def log(text):
    with lock:
        with open(os.path.join(folder, "log"), "a", encoding="utf-8") as f:
            f.write(text + "\n")


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login == b"login"
          and auth_data.password == b"pw")
    log("auth %s tls=%s %s" % (mechanism, "yes" if session.ssl else "no", "ok" if ok else "bad"))
    return AuthResult(success=ok)


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith("refused"):
            log("refused " + address)
            return "550 5.1.1 No such user"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        message = message_from_bytes(envelope.content, policy=policy.default)
        body = message.get_body(preferencelist=("plain",))
        log("message from=%s to=%s tls=%s auth=%s subject=%s body=%s" % (
            envelope.mail_from, ",".join(envelope.rcpt_tos), "yes" if session.ssl else "no",
            "yes" if session.authenticated else "no", message["Subject"],
            body.get_content().strip() if body is not None else ""))
        return "250 Message accepted"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    # Without TLS the server would take a login in clear: the client must not offer one.
    kwargs = {"authenticator": authenticator, "auth_require_tls": False}
    if tls:
        cert = os.path.join(folder, "cert.pem")
        key = os.path.join(folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                        key, "-out", cert, "-days", "1", "-subj", "/CN=localhost", "-addext",
                        "subjectAltName=IP:127.0.0.1,DNS:localhost"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(cert, key)
        kwargs.update(tls_context=context, require_starttls=True, auth_required=True,
                      auth_require_tls=True)
    controller = Controller(Handler(), hostname="127.0.0.1", port=free_port(), **kwargs)
    controller.start()
    with open(os.path.join(folder, "port.tmp"), "w") as f:
        f.write(str(controller.port))
    os.replace(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
    done = threading.Event()
    threading.Thread(target=lambda: (sys.stdin.read(), done.set()), daemon=True).start()
    done.wait(60)
    controller.stop()


if __name__ == "__main__":
    main()
