#!/usr/bin/python3
"""A TCP relay to an HTTP server on 127.0.0.1 that loses the answers to
chosen PUTs: the server has taken the request, the client never hears so and
sees its connection cut, as when a device loses its network (or its process)
just after a write.

answer_dropper.py SERVER_PORT PORT_FILE DOWN_FILE N...
Listens on a free port of 127.0.0.1, written to PORT_FILE once it listens;
the answers to the N-th PUTs it relays (counted from 1) are dropped. Then the
network is down: DOWN_FILE is made, and every connection is cut at once until
someone removes it (so that no client's quiet retry gets through).
"""
import os
import socket
import sys
import threading

server_port = int(sys.argv[1])
port_file = sys.argv[2]
down_file = sys.argv[3]
dropped = {int(n) for n in sys.argv[4:]}
puts = 0
lock = threading.Lock()


def relay(client):
    server = socket.create_connection(("127.0.0.1", server_port))
    # Set once a PUT whose answer is to be lost has gone to the server:
    # whatever the server sends next is that answer (HTTP/1.1 without
    # pipelining answers one request at a time).
    lose_next = threading.Event()

    def upstream():
        global puts
        try:
            while data := client.recv(65536):
                if data.startswith(b"PUT "):
                    with lock:
                        puts += 1
                        if puts in dropped:
                            lose_next.set()
                server.sendall(data)
        except OSError:
            pass
        finally:
            server.close()

    threading.Thread(target=upstream, daemon=True).start()
    try:
        while data := server.recv(65536):
            if lose_next.is_set():
                open(down_file, "w").close()
                break
            client.sendall(data)
    except OSError:
        pass
    finally:
        for end in (client, server):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            end.close()


listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(16)
with open(port_file + ".new", "w") as f:
    f.write(str(listener.getsockname()[1]))
os.rename(port_file + ".new", port_file)
while True:
    connection, _ = listener.accept()
    if os.path.exists(down_file):
        connection.close()
        continue
    threading.Thread(target=relay, args=(connection,), daemon=True).start()
