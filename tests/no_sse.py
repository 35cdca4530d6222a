# Runs a built program under gdb and, right after the kernel's cpuid
# instruction, clears bit 25 of EDX (SSE) in the processor's answer.  The
# program must then end with status 1 and print nothing.
#
#   gdb -nx -batch -x no_sse.py --args PROGRAM   with KERNEL and INPUT set
import os
import tempfile

import gdb

kernel = os.environ["KERNEL"]
workdir = tempfile.mkdtemp()
stdin_path = os.path.join(workdir, "in")
stdout_path = os.path.join(workdir, "out")
with open(stdin_path, "w") as f:
    f.write(os.environ.get("INPUT", ""))

gdb.execute("set pagination off")
gdb.execute("set confirm off")
gdb.execute(f"break {kernel}")
gdb.execute(f"run < {stdin_path} > {stdout_path}")

cleared = False
for _ in range(200):
    frame = gdb.selected_frame()
    insn = frame.architecture().disassemble(frame.pc())[0]["asm"]
    gdb.execute("stepi", to_string=True)
    if insn.split()[0] == "cpuid":
        edx = int(gdb.parse_and_eval("$rdx")) & 0xFFFFFFFF
        gdb.execute(f"set $rdx = {edx & ~(1 << 25)}")
        cleared = True
        break

exit_code = None
def on_exit(event):
    global exit_code
    exit_code = getattr(event, "exit_code", None)
gdb.events.exited.connect(on_exit)
gdb.execute("continue")

printed = open(stdout_path).read()
print(f"cpuid found: {cleared}, exit status: {exit_code}, printed: {printed!r}")
ok = cleared and exit_code == 1 and printed == ""
gdb.execute(f"quit {0 if ok else 1}")
