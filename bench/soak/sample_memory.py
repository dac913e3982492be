"""Samples resident memory once a second for scripts/soak.sh, reading /proc from one process (a
shell loop forking tools per sample drifts to seconds apart on a loaded machine).
  sample_memory.py HOST_PID CONSOLE_FILE CSV_FILE LIMIT_SECONDS
Columns: the host, Chromium's browser process (the host's child holding the DevTools pipe) and all
of Chromium (the browser process and its descendants). Ends when the host exits, the page reports
"soak: done" or "soak: error" (after the host's console prefix), or the limit passes; prints the second of the page's warm-up mark."""
import os
import sys
import time

host, console, csv_path, limit = int(sys.argv[1]), sys.argv[2], sys.argv[3], float(sys.argv[4])


def rss(pid):
    try:
        for line in open(f'/proc/{pid}/status'):
            if line.startswith('VmRSS:'):
                return int(line.split()[1])
    except OSError:
        pass
    return 0


def children(pid):
    found = []
    try:
        for task in os.listdir(f'/proc/{pid}/task'):
            found += [int(c) for c in open(f'/proc/{pid}/task/{task}/children').read().split()]
    except OSError:
        pass
    return found


def browser():
    for child in children(host):
        try:
            if b'--remote-debugging-pipe' in open(f'/proc/{child}/cmdline', 'rb').read():
                return child
        except OSError:
            pass
    return None


def tree(pid):
    total, queue = 0, [pid]
    while queue:
        p = queue.pop()
        total += rss(p)
        queue += children(p)
    return total


start = time.monotonic()
warm = None
browser_pid = None
with open(csv_path, 'w') as out:
    out.write('second,devhost_kib,browser_kib,chromium_all_kib\n')
    while os.path.exists(f'/proc/{host}') and time.monotonic() - start < limit:
        t = time.monotonic() - start
        browser_pid = browser_pid or browser()
        if browser_pid:
            out.write(f'{t:.1f},{rss(host)},{rss(browser_pid)},{tree(browser_pid)}\n')
            out.flush()
        try:
            lines = open(console, errors='replace').read().splitlines()
        except OSError:
            lines = []
        if warm is None and any('soak: warm' in l for l in lines):
            warm = int(t)
        if any('soak: done' in l or 'soak: error' in l for l in lines):
            break
        time.sleep(max(0.0, 1 - (time.monotonic() - start - t)))
print(warm if warm is not None else 0)
