#!/usr/bin/env python3
"""The service under abusive clients: prints how it answers a query of many parameters, how fast
/healthz answers beside thousands of clients that send a byte every few seconds, and what
becomes of the requests in flight when it gets SIGTERM.

Usage: bench/service/hostile_clients.py [BIN_DIR]   (default build/bin)
Each part starts its own qrlogo-service on a free loopback port.
"""
import os
import resource
import selectors
import signal
import socket
import statistics
import subprocess
import sys
import threading
import time

SLOW_CLIENTS = 4200
SLOW_BYTE_SECONDS = 3
LOAD_CLIENTS = 32
REQUEST = "GET /api.php?text=qrlogo-{}&w=200 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_service(binary):
    port = free_port()
    process = subprocess.Popen([binary, "--listen", f"127.0.0.1:{port}", "--quiet"])
    for _ in range(200):
        try:
            if exchange(port, "GET /healthz HTTP/1.0\r\n\r\n", 1)[0].startswith(b"HTTP/1.1 200"):
                return process, port
        except OSError:
            pass
        time.sleep(0.025)
    process.kill()
    sys.exit("hostile_clients: the service did not start")


def stop_service(process):
    process.send_signal(signal.SIGTERM)
    try:
        return process.wait(30)
    except subprocess.TimeoutExpired:
        process.kill()
        return process.wait()


def read_to_end(s):
    """What the server sends until it closes the connection."""
    reply = b""
    while True:
        chunk = s.recv(65536)
        if not chunk:
            return reply
        reply += chunk


def exchange(port, request, timeout):
    """Sends the request and reads until the server closes: (reply bytes, seconds)."""
    started = time.monotonic()
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(request.encode())
        reply = read_to_end(s)
    return reply, time.monotonic() - started


def status_of(reply):
    return reply.split(b"\r\n", 1)[0].decode(errors="replace") or "(nothing)"


def many_parameters(binary):
    process, port = start_service(binary)
    for count in (100, 450, 500, 1000):
        query = "&".join(["text=a"] * count)
        try:
            reply, seconds = exchange(port, f"GET /api.php?{query} HTTP/1.0\r\n\r\n", 20)
            outcome = status_of(reply)
        except OSError as error:
            outcome, seconds = f"error {error}", float("nan")
        print(f"many parameters: {count} x text=a ({len(query)} bytes): {outcome} "
              f"after {seconds * 1000:.0f} ms")
    stop_service(process)


def slow_clients(binary):
    wanted = SLOW_CLIENTS * 2 + 256
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < wanted:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(wanted, hard), hard))
    process, port = start_service(binary)
    stop = threading.Event()
    closed_by_server = [0]

    def trickle():
        selector = selectors.DefaultSelector()
        clients = []
        for _ in range(SLOW_CLIENTS):
            s = socket.socket()
            s.setblocking(False)
            s.connect_ex(("127.0.0.1", port))
            clients.append(s)
            selector.register(s, selectors.EVENT_READ)
        message = b"GET /api.php?text=slow HTTP/1.1\r\nHost: x\r\n\r\n"
        position = 0
        while not stop.is_set():
            for s in clients:
                if s.fileno() >= 0:
                    try:
                        s.send(message[position % len(message):][:1])
                    except OSError:
                        pass
            position += 1
            deadline = time.monotonic() + SLOW_BYTE_SECONDS
            while not stop.is_set() and time.monotonic() < deadline:
                for key, _ in selector.select(0.2):
                    s = key.fileobj
                    try:
                        data = s.recv(4096)
                    except OSError:
                        data = b""
                    if not data:
                        selector.unregister(s)
                        s.close()
                        closed_by_server[0] += 1
        for s in clients:
            s.close()

    worker = threading.Thread(target=trickle)
    worker.start()
    time.sleep(2)
    times = []
    failures = 0
    for _ in range(5):
        try:
            reply, seconds = exchange(port, "GET /healthz HTTP/1.0\r\n\r\n", 15)
            if status_of(reply).startswith("HTTP/1.1 200"):
                times.append(seconds * 1000)
            else:
                failures += 1
        except OSError:
            failures += 1
        time.sleep(0.5)
    time.sleep(8)
    stop.set()
    worker.join()
    stop_service(process)
    shown = f"median {statistics.median(times):.1f} ms, worst {max(times):.1f} ms" if times else "-"
    print(f"slow clients: {SLOW_CLIENTS} sending a byte every {SLOW_BYTE_SECONDS} s: /healthz "
          f"answered {len(times)} of 5 ({shown}); slow connections the service closed within "
          f"about 12 s: {closed_by_server[0]}")


def sigterm_under_load(binary):
    process, port = start_service(binary)
    sigterm_at = [None]
    results = []  # (in flight at SIGTERM: connected before it, ended after it; answered whole)
    lock = threading.Lock()

    def client(number):
        sequence = 0
        while sigterm_at[0] is None or time.monotonic() < sigterm_at[0] + 0.5:
            sequence += 1
            connected_before = None
            answered = False
            try:
                with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
                    connected_before = sigterm_at[0] is None
                    s.sendall(REQUEST.format(f"{number}-{sequence}").encode())
                    reply = read_to_end(s)
                    answered = reply.startswith(b"HTTP/1.1 200") and reply.endswith(b"IEND\xaeB`\x82")
            except OSError:
                pass
            if connected_before is not None:
                ended_after = sigterm_at[0] is not None
                with lock:
                    results.append((connected_before and ended_after, answered))
            if connected_before is False or (connected_before is None and sigterm_at[0]):
                return

    threads = [threading.Thread(target=client, args=(n,)) for n in range(LOAD_CLIENTS)]
    for t in threads:
        t.start()
    time.sleep(2)
    sigterm_at[0] = time.monotonic()
    process.send_signal(signal.SIGTERM)
    try:
        status = process.wait(30)
    except subprocess.TimeoutExpired:
        process.kill()
        status = "killed after 30 s"
    stopped = time.monotonic() - sigterm_at[0]
    for t in threads:
        t.join()
    in_flight = [answered for flying, answered in results if flying]
    failed_before = sum(1 for flying, answered in results if not flying and not answered)
    print(f"SIGTERM under load: {LOAD_CLIENTS} clients; requests in flight at SIGTERM: "
          f"{len(in_flight)}, failed: {in_flight.count(False)} (failures before it: "
          f"{failed_before}); exit status {status} after {stopped * 1000:.0f} ms")


def main():
    bin_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "..", "build", "bin")
    binary = os.path.join(bin_dir, "qrlogo-service")
    many_parameters(binary)
    slow_clients(binary)
    sigterm_under_load(binary)


if __name__ == "__main__":
    main()
