#!/usr/bin/env python3
"""A pointer device for a wlroots compositor, driven from standard input, for end-to-end tests.

Without an input device a headless compositor gives its clients no pointer, so nothing can be clicked. This
client makes one through the virtual-pointer protocol and keeps it while it runs. Each line it reads is one
gesture, answered with "ok" once the compositor has handled it:

    move X Y      puts the pointer at X, Y of the output layout (WIDTH x HEIGHT, the arguments)
    press | release   the left button

    virtual-pointer.py WIDTH HEIGHT

It speaks the Wayland wire protocol itself, so it needs nothing beyond Python.
"""
import os
import socket
import struct
import sys
import time

BUTTON_LEFT = 0x110
DISPLAY_ID, REGISTRY_ID = 1, 2


class Connection:
    def __init__(self):
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ.get("WAYLAND_DISPLAY", "wayland-0"))
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(path)
        self.next_id = REGISTRY_ID
        self.pending = b""

    def new_id(self):
        self.next_id += 1
        return self.next_id

    def send(self, object_id, opcode, *words, body=b""):
        body += b"".join(struct.pack("=I", word & 0xFFFFFFFF) for word in words)
        self.socket.sendall(struct.pack("=II", object_id, (8 + len(body)) << 16 | opcode) + body)

    def events(self):
        """Reads one batch of events: (object id, opcode, body) each."""
        data = self.socket.recv(65536)
        if not data:
            sys.exit("the compositor closed the connection")
        self.pending += data
        while len(self.pending) >= 8:
            object_id, size_opcode = struct.unpack_from("=II", self.pending)
            size = size_opcode >> 16
            if len(self.pending) < size:
                break
            message, self.pending = self.pending[:size], self.pending[size:]
            yield object_id, size_opcode & 0xFFFF, message[8:]

    def roundtrip(self, on_event=lambda *event: None):
        callback = self.new_id()
        self.send(DISPLAY_ID, 0, callback)  # wl_display.sync
        while True:
            for object_id, opcode, body in self.events():
                if object_id == DISPLAY_ID and opcode == 0:  # wl_display.error
                    sys.exit("protocol error: %r" % body)
                if object_id == callback:
                    return
                on_event(object_id, opcode, body)


def read_string(body, offset):
    (length,) = struct.unpack_from("=I", body, offset)
    text = body[offset + 4 : offset + 4 + length - 1].decode()
    return text, offset + 4 + length + (-length % 4)


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
    connection = Connection()
    connection.send(DISPLAY_ID, 1, REGISTRY_ID)  # wl_display.get_registry
    globals_ = {}

    def on_global(object_id, opcode, body):
        if object_id == REGISTRY_ID and opcode == 0:
            (name,) = struct.unpack_from("=I", body)
            interface, offset = read_string(body, 4)
            (version,) = struct.unpack_from("=I", body, offset)
            globals_.setdefault(interface, (name, version))

    connection.roundtrip(on_global)
    manager_interface = "zwlr_virtual_pointer_manager_v1"
    if manager_interface not in globals_:
        sys.exit("the compositor offers no virtual pointers")

    # wl_registry.bind names the interface, as a string, between the global and the version.
    def bind(interface, version):
        object_id = connection.new_id()
        encoded = interface.encode() + b"\0"
        name = struct.pack("=II", globals_[interface][0], len(encoded)) + encoded + b"\0" * (-len(encoded) % 4)
        connection.send(REGISTRY_ID, 0, version, object_id, body=name)
        return object_id

    seat = bind("wl_seat", 1)
    manager = bind(manager_interface, 1)
    pointer = connection.new_id()
    connection.send(manager, 0, seat, pointer)  # create_virtual_pointer
    connection.roundtrip()
    print("ok", flush=True)

    for line in sys.stdin:
        words = line.split()
        milliseconds = int(time.monotonic() * 1000)
        if words[:1] == ["move"]:
            connection.send(pointer, 1, milliseconds, int(words[1]), int(words[2]), width, height)
        elif words in (["press"], ["release"]):
            connection.send(pointer, 2, milliseconds, BUTTON_LEFT, 1 if words == ["press"] else 0)
        else:
            sys.exit("unknown gesture: %s" % line.strip())
        connection.send(pointer, 4)  # frame
        connection.roundtrip()
        print("ok", flush=True)


if __name__ == "__main__":
    main()
