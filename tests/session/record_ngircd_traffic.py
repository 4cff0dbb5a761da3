#!/usr/bin/python3
"""Records what a real ngircd sends to one lobby client during a short, scripted lobby session,
as the fixture the session tests replay (ngircd_traffic.txt next to this file).

The recorded client logs in as the program does (PASS, NICK, USER with the marked real name,
MODE and JOIN after the greeting) and answers the server's PING; other clients, written here,
join, chat, announce a game, ask to join it, get kicked, change their nick, close their game,
part and quit. Every line the recorded client received is written without its CR LF.

Usage: tests/session/record_ngircd_traffic.py [output]   (needs /usr/sbin/ngircd)
"""
import os
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "ngircd_traffic.txt")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Client:
    def __init__(self, port, nick, realname=None, answer_pings=True):
        self.nick = nick
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.sock.settimeout(0.05)
        self.buffer = b""
        self.lines = []
        self.answer_pings = answer_pings
        self.say("PASS vell")
        self.say("NICK " + nick)
        self.say("USER %s 0 * :%s" % (nick, realname or nick))

    def say(self, line):
        self.sock.sendall(line.encode("latin-1") + b"\r\n")

    def pump(self):
        try:
            data = self.sock.recv(65536)
        except socket.timeout:
            return
        self.buffer += data
        while b"\n" in self.buffer:
            raw, self.buffer = self.buffer.split(b"\n", 1)
            line = raw.rstrip(b"\r").decode("latin-1")
            self.lines.append(line)
            if self.answer_pings and line.startswith("PING "):
                self.say("PONG " + line[5:])

    def wait_for(self, text, clients, timeout=15):
        deadline = time.time() + timeout
        start = len(self.lines)
        while time.time() < deadline:
            for c in clients:
                c.pump()
            if any(text in line for line in self.lines[start:]) or any(text in line for line in self.lines):
                return
        raise SystemExit("%s never saw %r" % (self.nick, text))


def main():
    folder = tempfile.mkdtemp()
    os.chmod(folder, 0o755)
    port = free_port()
    motd = os.path.join(folder, "motd.txt")
    conf = os.path.join(folder, "ngircd.conf")
    with open(motd, "w") as f:
        f.write("Welcome to the test lobby.\n")
    with open(conf, "w") as f:
        f.write(
            "[Global]\n\tName = irc.test.local\n\tInfo = test lobby\n\tAdminInfo1 = test\n"
            "\tAdminInfo2 = test\n\tAdminEMail = test@localhost\n\tListen = 127.0.0.1\n"
            "\tPorts = %d\n\tMotdFile = %s\n\tPassword = vell\n"
            "[Limits]\n\tMaxConnections = 0\n\tMaxConnectionsIP = 0\n\tMaxJoins = 0\n"
            "\tMaxPenaltyTime = 0\n\tMaxNickLength = 9\n\tPingTimeout = 3\n"
            "[Options]\n\tDNS = no\n\tIdent = no\n\tPAM = no\n\tOperCanUseMode = yes\n"
            "[Operator]\n\tName = testop\n\tPassword = testop\n"
            "[Channel]\n\tName = #lobby\n\tModes = +tnk abc\n" % (port, motd))
    for path in (motd, conf):
        os.chmod(path, 0o644)
    server = subprocess.Popen(["/usr/sbin/ngircd", "-n", "-f", conf], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        for _ in range(200):
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                time.sleep(0.02)
        record(port)
    finally:
        server.kill()
        server.wait()


def record(port):
    me = Client(port, "me", "Skelmar R- 2")
    everyone = [me]
    me.wait_for(" 376 ", everyone)
    me.say("MODE me -x")
    me.say("JOIN #lobby abc")
    me.wait_for(" 366 ", everyone)

    def arrive(nick, realname):
        c = Client(port, nick, realname)
        everyone.append(c)
        c.wait_for(" 376 ", everyone)
        c.say("JOIN #lobby abc")
        me.wait_for(":%s!" % nick, everyone)
        return c

    bob = arrive("bob", "Skelmar 24C 2")
    bob.say("PRIVMSG #lobby :hello everyone")
    bob.say("PRIVMSG #lobby :\x01ACTION waves\x01")
    bob.say("PRIVMSG me :psst, want a game?")
    bob.say("NOTICE #lobby :24C")
    me.wait_for("NOTICE #lobby :24C", everyone)
    carl = arrive("carl", "Skelmar R- 0")
    carl.say("NOTICE bob :JR")
    carl.say("NOTICE #lobby :0AR")
    me.wait_for("NOTICE #lobby :0AR", everyone)

    op = arrive("op", "op")
    op.say("OPER testop testop")
    op.wait_for(" 381 ", everyone)
    op.say("MODE #lobby +o op")
    me.wait_for("MODE #lobby +o op", everyone)
    me.say("NAMES #lobby")
    me.wait_for(" 366 ", everyone)
    op.say("KICK #lobby carl :flooding")
    me.wait_for("KICK #lobby carl", everyone)

    me.say("WHO bob")
    me.wait_for(" 315 ", everyone)

    bob.say("NICK bobby")
    me.wait_for("NICK :bobby", everyone)
    bob.say("NOTICE #lobby :C")
    bob.say("PART #lobby :bye")
    me.wait_for("PART #lobby", everyone)
    dave = arrive("dave", "Skelmar 1- 1")
    dave.say("QUIT :gone")
    me.wait_for(":dave!~dave@127.0.0.1 QUIT", everyone)

    # Quiet until the server asks whether the recorded client is still there.
    me.wait_for("PING ", everyone, timeout=20)
    for c in everyone:
        c.pump()
    with open(OUTPUT, "w", encoding="latin-1", newline="\n") as f:
        for line in me.lines:
            f.write(line + "\n")


if __name__ == "__main__":
    main()
