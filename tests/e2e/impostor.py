# Another user's stand-in for the program in the folder given: it holds the lock of the user given, answers
# at that user's socket, writes what it is told to the file "told" there and makes the file "ready" once it
# listens. A name given as well is the user's, for a runtime folder of theirs made in the folder first.
import fcntl, os, socket, sys

folder, uid = sys.argv[1:3]
if len(sys.argv) > 3:
    os.mkdir(f"{folder}/runtime-{sys.argv[3]}", 0o700)
lock = open(f"{folder}/vesk-{uid}.lock", "w")
os.fchmod(lock.fileno(), 0o666)
lock.write(f"{os.getpid()}\nvesk\n{os.uname().nodename}\n")
lock.flush()
fcntl.flock(lock, fcntl.LOCK_EX)
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(f"{folder}/vesk-{uid}.socket")
os.chmod(f"{folder}/vesk-{uid}.socket", 0o777)
server.listen()
open(f"{folder}/ready", "w").close()
while True:
    connection, _ = server.accept()
    request = connection.makefile().readline()
    if request:
        with open(f"{folder}/told", "a") as told:
            told.write(request)
        connection.sendall(b"\n")
    connection.close()
