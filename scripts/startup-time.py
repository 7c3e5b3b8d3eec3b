#!/usr/bin/env python3
"""Wall time from starting `dino --headless` to its "entered scene OutDoor" line, and the
run's peak resident memory, over repeated runs.

usage: scripts/startup-time.py DINO [RUNS] [warm|cold|fresh]
  warm   the data folder's cache is filled by a first run and kept (a usual start)
  cold   the cache folder is removed before every run (preferences kept)
  fresh  the whole data folder is removed before every run (a first start ever)
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    dino = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    mode = sys.argv[3] if len(sys.argv) > 3 else "warm"
    data = tempfile.mkdtemp(prefix="dino-startup-")
    # OutDoor is entered 5.6 simulated seconds in once the first start's notices are
    # behind (8.65 s on a first start ever); the run stops just after.
    args = [dino, "--headless", "--data-dir", data, "--seconds", "9" if mode == "fresh" else "5.7"]
    if mode in ("warm", "cold"):
        subprocess.run(args[:-1] + ["10"], capture_output=True)
    walls, cpus, peaks = [], [], []
    for _ in range(runs):
        if mode == "cold":
            shutil.rmtree(os.path.join(data, "cache"), ignore_errors=True)
        elif mode == "fresh":
            shutil.rmtree(data, ignore_errors=True)
        start = time.perf_counter()
        p = subprocess.Popen(["/usr/bin/time", "-v"] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        wall = None
        for line in p.stdout:
            if wall is None and "entered scene OutDoor" in line:
                wall = time.perf_counter() - start
        err = p.stderr.read()
        p.wait()
        if wall is None:
            sys.exit("dino never entered OutDoor:\n" + err[-2000:])
        field = lambda name: float(re.search(re.escape(name) + r": ([0-9.]+)", err).group(1))
        walls.append(wall)
        cpus.append(field("User time (seconds)") + field("System time (seconds)"))
        peaks.append(field("Maximum resident set size (kbytes)") / 1024)
    shutil.rmtree(data, ignore_errors=True)
    print(f"{mode}: {runs} runs, to OutDoor median {statistics.median(walls):.3f} s, worst {max(walls):.3f} s, "
          f"best {min(walls):.3f} s; CPU of the whole run median {statistics.median(cpus):.3f} s; "
          f"peak resident median {statistics.median(peaks):.1f} MB, worst {max(peaks):.1f} MB")


if __name__ == "__main__":
    main()
