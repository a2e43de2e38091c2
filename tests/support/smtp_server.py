#!/usr/bin/python3
"""A real SMTP server on 127.0.0.1 for tests (Debian's python3-aiosmtpd).

Prints its port on the first line of standard output once it listens, then
serves until it is killed (or, with --until-stdin-ends, until its standard
input ends). What happens is written to the --record file,
one event a line: the event's name, then tab-separated key=value fields
whose values are percent-escaped UTF-8:

    hello   command=EHLO|HELO name=<host name given>
    auth    mechanism=LOGIN|PLAIN login=<user> password=<password> tls=0|1
    mail    envelope_from= recipients=<a,b> tls=0|1 subject= body= charset=
            from= to= reply_to= cc= bcc= date= header_names=<a,b,...>

Each received mail is parsed with Python's email package; subject and body
are decoded as a mail reader would. Options:

    --auth LOGIN,PLAIN   mechanisms offered ("" offers no AUTH at all)
    --user U --password P  the only credentials accepted
    --reject-ehlo        EHLO answered 502, so clients fall back to HELO
    --data-reply "554 ..."  the reply to the end of the mail data
    --tls-cert F --tls-key K  STARTTLS offered with this certificate; AUTH
                         then only inside TLS
    --implicit-tls       with --tls-cert: TLS from the connection's start
                         (smtps), no STARTTLS
    --starttls-garbage   offers STARTTLS and AUTH, answers STARTTLS with 220
                         and then bytes that are not TLS; records every line
                         it hears as a "line" event (text=)
    --silent             greets with 220 and never answers again
    --greeting-delay S   greets S seconds after the connection opens
    --data-delay S       answers the end of the mail S seconds after it came
                         (the mail is recorded at once)
    --drop-after-data    records the mail, then closes the connection
                         without answering its end
"""
import argparse
import asyncio
import email
import email.policy
import ssl
import sys
from urllib.parse import quote

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

ARGS = None


def record(event, **fields):
    parts = [event] + [f"{k}={quote(str(v), safe='')}" for k, v in fields.items()]
    with open(ARGS.record, "a", encoding="utf-8") as out:
        out.write("\t".join(parts) + "\n")


def tls_of(session):
    return 1 if session.ssl is not None or ARGS.implicit_tls else 0


def authenticator(server, session, envelope, mechanism, auth_data):
    if not isinstance(auth_data, LoginPassword):
        return AuthResult(success=False, handled=False)
    login = auth_data.login.decode("utf-8", "replace")
    password = auth_data.password.decode("utf-8", "replace")
    record("auth", mechanism=mechanism, login=login, password=password, tls=tls_of(session))
    ok = login == ARGS.user and password == ARGS.password
    return AuthResult(success=ok, handled=False)


class Handler:
    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        record("hello", command="EHLO", name=hostname)
        if ARGS.reject_ehlo:
            return ["502 5.5.1 EHLO not implemented here"]
        session.host_name = hostname
        if not ARGS.auth:
            # Offer nothing to authenticate with.
            responses = [r for r in responses if not r.startswith("250-AUTH")]
        return responses

    async def handle_HELO(self, server, session, envelope, hostname):
        record("hello", command="HELO", name=hostname)
        session.host_name = hostname
        return f"250 {server.hostname}"

    async def handle_DATA(self, server, session, envelope):
        if ARGS.data_reply:
            return ARGS.data_reply
        self.record_mail(session, envelope)
        if ARGS.drop_after_data:
            server.transport.close()
        await asyncio.sleep(ARGS.data_delay)
        return "250 2.0.0 OK queued"

    def record_mail(self, session, envelope):
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        charset = message.get_content_charset() or ""
        payload = message.get_payload(decode=True) or b""
        record(
            "mail",
            envelope_from=envelope.mail_from,
            recipients=",".join(envelope.rcpt_tos),
            tls=tls_of(session),
            subject=str(message["subject"] or ""),
            body=payload.decode(charset or "ascii", "replace"),
            charset=charset,
            content_type=message.get_content_type(),
            transfer_encoding=str(message["content-transfer-encoding"] or ""),
            mime_version=str(message["mime-version"] or ""),
            **{"from": str(message["from"] or "")},
            to=str(message["to"] or ""),
            reply_to=str(message["reply-to"] or ""),
            cc=str(message["cc"] or ""),
            bcc=str(message["bcc"] or ""),
            date=str(message["date"] or ""),
            header_names=",".join(message.keys()),
            longest_body_line=max((len(l) for l in envelope.original_content.split(b"\r\n\r\n", 1)[-1].split(b"\r\n")), default=0),
        )


class SlowGreetingSMTP(SMTP):
    """Greets only after --greeting-delay seconds."""

    async def _handle_client(self):
        await asyncio.sleep(ARGS.greeting_delay)
        await super()._handle_client()


async def silent_client(reader, writer):
    writer.write(b"220 silent.test ESMTP\r\n")
    await writer.drain()
    while await reader.read(4096):
        pass  # heard, never answered
    writer.close()


async def garbage_tls_client(reader, writer):
    writer.write(b"220 garbage.test ESMTP\r\n")
    await writer.drain()
    while True:
        line = await reader.readline()
        if not line:
            break
        text = line.decode("latin-1").rstrip("\r\n")
        record("line", text=text)
        verb = text.split(" ")[0].upper()
        if verb in ("EHLO", "HELO"):
            writer.write(b"250-garbage.test\r\n250-STARTTLS\r\n250 AUTH LOGIN PLAIN\r\n")
        elif verb == "STARTTLS":
            writer.write(b"220 go ahead\r\n")
            await writer.drain()
            writer.write(b"this is not a TLS handshake\r\n" * 8)
        elif verb == "QUIT":
            writer.write(b"221 bye\r\n")
        else:
            writer.write(b"250 ok\r\n")
        await writer.drain()
    writer.close()


async def serve():
    loop = asyncio.get_running_loop()
    if ARGS.silent:
        server = await asyncio.start_server(silent_client, "127.0.0.1", 0)
    elif ARGS.starttls_garbage:
        server = await asyncio.start_server(garbage_tls_client, "127.0.0.1", 0)
    else:
        tls = None
        if ARGS.tls_cert:
            tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            tls.load_cert_chain(ARGS.tls_cert, ARGS.tls_key)
        mechanisms = [m for m in ARGS.auth.split(",") if m]
        excluded = [m for m in ("LOGIN", "PLAIN") if m not in mechanisms]

        implicit = tls is not None and ARGS.implicit_tls

        def factory():
            return SlowGreetingSMTP(
                Handler(),
                hostname="smtp.test",
                # With implicit TLS the whole connection is inside TLS: no
                # STARTTLS to offer.
                tls_context=None if implicit else tls,
                authenticator=authenticator,
                # Without TLS, AUTH is offered in the clear (a server that
                # clients must refuse); with STARTTLS, only inside TLS.
                auth_require_tls=tls is not None and not implicit,
                auth_exclude_mechanism=excluded,
                loop=loop,
            )

        server = await loop.create_server(factory, "127.0.0.1", 0, ssl=tls if implicit else None)
    print(server.sockets[0].getsockname()[1], flush=True)
    ended = asyncio.Event()
    if ARGS.until_stdin_ends:
        # Standard input is a pipe from the test: its end means the test ended.
        loop.add_reader(sys.stdin.fileno(), lambda: ended.set() if not sys.stdin.buffer.read1(1) else None)
    async with server:
        await ended.wait()


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--auth", default="LOGIN,PLAIN")
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--reject-ehlo", action="store_true")
    parser.add_argument("--data-reply", default="")
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    parser.add_argument("--implicit-tls", action="store_true")
    parser.add_argument("--starttls-garbage", action="store_true")
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--until-stdin-ends", action="store_true")
    parser.add_argument("--greeting-delay", type=float, default=0)
    parser.add_argument("--data-delay", type=float, default=0)
    parser.add_argument("--drop-after-data", action="store_true")
    ARGS = parser.parse_args()
    asyncio.run(serve())


if __name__ == "__main__":
    sys.exit(main())
