#!/usr/bin/env python3
"""The program itself on a real display: started with 1,000 / 4,000 / 10,000 pictures on
its command line and their log in the log database, as a user starts it on a library.

For each count it prints the time until the program and its web processes are idle, the
CPU time of the web processes (the map page) and of the program, and the program's peak
memory. The pictures and the log database come from `list_thumbnails --write COUNT FOLDER`
(run with the same XDG_DATA_HOME); CONFIG is a settings folder in which the program has
been started once (its first-start questions answered).

With --step it then opens the camera-time fine tune (with xdotool, at the places a fresh
settings folder puts the window on a 1600 x 1000 screen) and times one +1 s step until
the program and its web processes are idle again.

  program_idle.py [--step] PROGRAM FOLDER DATA CONFIG [COUNT...]   (DISPLAY must be set)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")
QUIET_SECONDS = 2.0
QUIET_CPU = 0.02
SAMPLE = 0.25


def stat(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            text = f.read()
    except OSError:
        return None
    fields = text[text.rindex(")") + 2:].split()
    return int(fields[1]), (int(fields[11]) + int(fields[12])) / TICKS


def descendants(root):
    parents = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            s = stat(int(name))
            if s:
                parents[int(name)] = s[0]
    found = []
    for pid in parents:
        up = parents.get(pid, 0)
        while up > 1:
            if up == root:
                found.append(pid)
                break
            up = parents.get(up, 0)
    return found


def cpu(pids):
    total = 0.0
    for pid in pids:
        s = stat(pid)
        if s:
            total += s[1]
    return total


def peak_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


# The "Correction" menu button, its first item, and the fine tune's "+" button.
CORRECTION_MENU = (893, 265)
CAMERA_TIME_ITEM = (957, 294)
PLUS_ONE_SECOND = (849, 491)


def click(point):
    subprocess.run(["xdotool", "mousemove", str(point[0]), str(point[1]), "click", "1"],
                   check=True)


def wait_idle(pids, start):
    """Seconds from start to the last CPU activity, once quiet for QUIET_SECONDS."""
    last_cpu = cpu(pids)
    last_busy = start
    while time.monotonic() - last_busy < QUIET_SECONDS and time.monotonic() - start < 600:
        time.sleep(SAMPLE)
        now = cpu(pids)
        if now - last_cpu > QUIET_CPU:
            last_busy = time.monotonic()
        last_cpu = now
    return last_busy - start


def step(process, web):
    click(CORRECTION_MENU)
    time.sleep(1.0)
    click(CAMERA_TIME_ITEM)
    time.sleep(1.5)
    wait_idle([process.pid] + web, time.monotonic())
    before_web = cpu(web)
    start = time.monotonic()
    click(PLUS_ONE_SECOND)
    idle = wait_idle([process.pid] + web, start)
    print("        one camera-time step (+1 s): idle after %5.1f s, page CPU %5.1f s"
          % (idle, cpu(web) - before_web), flush=True)


def run(program, pictures, data, config, count, with_step):
    root = tempfile.mkdtemp(prefix="trailmark-idle-")
    env = dict(os.environ)
    env.update(HOME=os.path.join(root, "home"), XDG_DATA_HOME=data,
               XDG_CONFIG_HOME=os.path.join(root, "config"),
               XDG_RUNTIME_DIR=os.path.join(root, "runtime"))
    os.makedirs(env["HOME"])
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    shutil.copytree(config, env["XDG_CONFIG_HOME"])
    files = sorted(os.path.join(pictures, n) for n in os.listdir(pictures)
                   if n.endswith(".JPG"))[:count]
    start = time.monotonic()
    process = subprocess.Popen([program] + files, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    web = []
    last_cpu = 0.0
    last_busy = start
    found_at = 0.0
    while time.monotonic() - last_busy < QUIET_SECONDS and time.monotonic() - start < 600:
        time.sleep(SAMPLE)
        if time.monotonic() - found_at > 2.0 and time.monotonic() - start < 30:
            web = descendants(process.pid)
            found_at = time.monotonic()
        now = cpu([process.pid] + web)
        if now - last_cpu > QUIET_CPU:
            last_busy = time.monotonic()
        last_cpu = now
    idle = last_busy - start
    web_cpu = cpu(web)
    program_cpu = cpu([process.pid])
    memory = peak_kb(process.pid)
    print("%6d pictures: idle after %6.1f s, page CPU %6.1f s, program CPU %6.1f s, "
          "peak memory %6.0f MB" % (count, idle, web_cpu, program_cpu, memory / 1024.0),
          flush=True)
    if with_step:
        step(process, web)
    process.terminate()
    process.wait()
    shutil.rmtree(root, ignore_errors=True)


def main():
    args = sys.argv[1:]
    with_step = "--step" in args
    args = [a for a in args if a != "--step"]
    if len(args) < 4 or "DISPLAY" not in os.environ:
        print(__doc__)
        return 1
    program, pictures, data, config = args[:4]
    counts = [int(c) for c in args[4:]] or [1000, 4000, 10000]
    print("program %s" % program, flush=True)
    for count in counts:
        run(program, pictures, data, config, count, with_step)
    return 0


if __name__ == "__main__":
    sys.exit(main())
