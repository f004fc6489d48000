#!/usr/bin/env python3
"""Long runs of the game binary that look for what short tests miss.

  soak.py missions  headless missions played by the random player (--autoplay random) over
                    every stage, the firing range, the splash and the menu, many at once:
                    crashes, sanitizer reports, hangs and the results by kind.
  soak.py kills     the game killed (SIGKILL) at random moments of missions won and of menus
                    pressed at random, on data folders carried from run to run: after each, the
                    store must open and hold what some completed action left.
  soak.py memory    one headless run of an hour of game time: its memory at the start and end.

Each prints its figures and exits 1 when they show a fault.
"""

import argparse
import os
import random
import re
import selectors
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STAGES = 20
# Seconds of wall time without a progress line after which a run hangs.
HANG_SECONDS = 10.0



def place_args(index):
    """Where run `index` starts: the splash, the menu, the range or one of the stages."""
    places = [["--scene", "0"], ["--scene", "1"],
              ["--scene-file", os.path.join(ROOT, "scenes", "range.json")]]
    places += [["--stage", str(s)] for s in range(STAGES)]
    return places[index % len(places)]


class Run:
    """One run of the binary, watched: its output, its end and whether it kept making progress."""

    def __init__(self, args, kill_after=None, env=None):
        self.args = args
        self.stdout = ""
        self.stderr = ""
        self.hung = False
        self.killed = False
        # The progress lines, apart from the rest of stderr.
        self.progress = []
        pending = ""
        start = time.monotonic()
        proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        sel = selectors.DefaultSelector()
        sel.register(proc.stdout, selectors.EVENT_READ, "out")
        sel.register(proc.stderr, selectors.EVENT_READ, "err")
        last_sign = start
        open_pipes = 2
        while open_pipes:
            now = time.monotonic()
            if kill_after is not None and now - start >= kill_after and not self.killed:
                proc.send_signal(signal.SIGKILL)
                self.killed = True
            if now - last_sign > HANG_SECONDS and not self.killed:
                proc.send_signal(signal.SIGKILL)
                self.hung = True
                self.killed = True
            wait = 0.5 if kill_after is None or self.killed else max(
                0.0, min(0.5, start + kill_after - now))
            for key, _ in sel.select(timeout=wait):
                data = os.read(key.fileobj.fileno(), 65536)
                if not data:
                    sel.unregister(key.fileobj)
                    open_pipes -= 1
                    continue
                text = data.decode("utf-8", "replace")
                if key.data == "out":
                    self.stdout += text
                    continue
                pending += text
                *lines, pending = pending.split("\n")
                for line in lines:
                    if line.startswith("progress: "):
                        self.progress.append(line)
                        last_sign = time.monotonic()
                    else:
                        self.stderr = (self.stderr + line + "\n")[-200000:]
        self.stderr += pending
        self.returncode = proc.wait()
        self.seconds = time.monotonic() - start

    def result(self):
        m = re.search(r"^result: (\S+).*coins=(-?\d+)", self.stdout, re.M)
        return (m.group(1), int(m.group(2))) if m else (None, None)

    def sanitizer_report(self):
        """The report's first line, or None."""
        m = re.search(r"^.*(ERROR: \w+Sanitizer|runtime error:).*$", self.stderr, re.M)
        return m.group(0) if m else None

    def command(self):
        return " ".join(self.args)


def soak_missions(opts):
    def one(i):
        with tempfile.TemporaryDirectory(prefix="longshot-soak-") as data:
            args = [opts.binary, "--headless", "--autoplay", "random", "--seed", str(i + 1),
                    "--seconds", str(opts.seconds), "--progress", "--data-dir", data]
            return Run(args + place_args(i))

    counts = {"crashes": 0, "sanitizer": 0, "hangs": 0}
    results = {}
    faults = []
    with ThreadPoolExecutor(max_workers=opts.jobs) as pool:
        for run in pool.map(one, range(opts.first, opts.first + opts.missions)):
            report = run.sanitizer_report()
            if run.hung:
                counts["hangs"] += 1
                faults.append(("hang", run.command(), ""))
            elif report:
                counts["sanitizer"] += 1
                faults.append(("sanitizer", run.command(), report))
            elif run.returncode != 0 or run.result()[0] is None:
                counts["crashes"] += 1
                faults.append(("crash %d" % run.returncode, run.command(), run.stderr[-2000:]))
            else:
                kind = run.result()[0]
                results[kind] = results.get(kind, 0) + 1
    for kind, command, detail in faults[:40]:
        print("soak: %s: %s\n      %s" % (kind, command, detail.strip().replace("\n", "\n      ")))
    print("soak: missions %d, crashes %d, sanitizer reports %d, hangs %d" %
          (opts.missions, counts["crashes"], counts["sanitizer"], counts["hangs"]))
    print("soak: results " + ", ".join("%s %d" % kv for kv in sorted(results.items())))
    return 0 if counts["crashes"] == counts["sanitizer"] == counts["hangs"] == 0 else 1


# The shop's prices, as the menu's panels have them: an upgrade from level l costs l times the
# first, a rifle its index times the second; a kill pays the third.
UPGRADE_PRICE = 300
RIFLE_PRICE = 2000
KILL_REWARD = 500
UPGRADES = ("breath", "stability", "energy")
RIFLES = 3
BREATH_TIMER = 10.0
BREATH_PER_LEVEL = 5.0


def read_store(data):
    """The store's values, read from a copy (the game's files stay as the kill left them);
    None when it does not open."""
    with tempfile.TemporaryDirectory(prefix="longshot-kill-read-") as copy:
        for suffix in ("", "-wal"):
            f = os.path.join(data, "prefs.sqlite3" + suffix)
            if os.path.exists(f):
                shutil.copy(f, copy)
        try:
            db = sqlite3.connect(os.path.join(copy, "prefs.sqlite3"))
            if db.execute("PRAGMA integrity_check").fetchone()[0] != "ok":
                return None
            values = dict(db.execute("SELECT key, value FROM kv"))
            db.close()
            return values
        except sqlite3.Error:
            return None


def holdings(values):
    """What the player owns: coins, plus what the goods he holds cost him, and the stages won."""
    level = {u: int(values.get(u, 1)) for u in UPGRADES}
    spent = sum(UPGRADE_PRICE * l * (l - 1) // 2 for l in level.values())
    spent += sum(RIFLE_PRICE * r for r in range(1, RIFLES) if int(values.get("gun%d" % r, 0)))
    coins = int(values.get("coins", 100))
    breath_whole = abs(float(values.get("BreathTimer", BREATH_TIMER))
                       - (BREATH_TIMER + BREATH_PER_LEVEL * (level["breath"] - 1))) < 1e-3
    return {"coins": coins, "wealth": coins + spent, "spent": spent,
            "cleared": int(values.get("levelCleared", 0)), "breath_whole": breath_whole}


def soak_kills(opts):
    chains = [tempfile.mkdtemp(prefix="longshot-kill-") for _ in range(opts.jobs)]
    # Wall seconds a run of each kind lasts when left alone, to kill within it; the first run of
    # each kind is left alone to tell.
    lasting = {}

    def trial(chain, t, rng):
        data = chains[chain]
        kind = "mission" if t % 2 == 0 else "menu"
        args = [opts.binary, "--headless", "--data-dir", data, "--seed", str(t % 20 + 1)]
        if kind == "mission":
            args += ["--stage", str(rng.randrange(STAGES)), "--autoplay", "win"]
        else:
            args += ["--scene", "1", "--autoplay", "random", "--seconds", "120"]
        stored = os.path.exists(os.path.join(data, "prefs.sqlite3"))
        before = holdings(read_store(data) or {}) if stored else None
        moment = rng.random() * lasting[kind] * 1.2 if kind in lasting else None
        run = Run(args, kill_after=moment)
        if not run.killed:
            lasting[kind] = 0.8 * lasting.get(kind, run.seconds) + 0.2 * run.seconds
        return run, before, read_store(data)

    # Each chain goes on until it has its share of the kills.
    def chain_runs(chain):
        rng = random.Random(opts.seed * 1000 + chain)
        share = opts.kills // opts.jobs + (chain < opts.kills % opts.jobs)
        outcomes = []
        t = 0
        while sum(run.killed for run, _, _ in outcomes) < share:
            outcomes.append(trial(chain, t, rng))
            t += 1
        return outcomes

    figures = {"runs": 0, "kills": 0, "lost": 0, "half": 0, "unopened": 0, "purchases": 0,
               "wins": 0}
    faults = []

    def check(run, before, values):
        figures["runs"] += 1
        figures["kills"] += run.killed
        if values is None:
            figures["unopened"] += 1
            faults.append("store does not open after: " + run.command())
            return
        after = holdings(values)
        result, reported = run.result()
        if before is None:
            before = holdings({})
        if after["spent"] > before["spent"]:
            figures["purchases"] += 1
        if after["cleared"] > before["cleared"] or after["wealth"] > before["wealth"]:
            figures["wins"] += 1
        lost = after["wealth"] < before["wealth"] or after["cleared"] < before["cleared"]
        lost = lost or (not run.killed and reported is not None and after["coins"] != reported)
        half = (after["wealth"] - before["wealth"]) % KILL_REWARD != 0 or not after["breath_whole"]
        if lost:
            figures["lost"] += 1
            faults.append("lost write: %s -> %s after: %s" % (before, after, run.command()))
        if half:
            figures["half"] += 1
            faults.append("half-done write: %s -> %s after: %s" % (before, after, run.command()))

    with ThreadPoolExecutor(max_workers=opts.jobs) as pool:
        for outcomes in pool.map(chain_runs, range(opts.jobs)):
            for outcome in outcomes:
                check(*outcome)
    for c in chains:
        shutil.rmtree(c, ignore_errors=True)
    for f in faults[:40]:
        print("kills: " + f)
    print("kills: runs %d, kills %d, lost writes %d, half-done writes %d, stores that do not open "
          "%d (purchases kept %d, wins kept %d)" %
          (figures["runs"], figures["kills"], figures["lost"], figures["half"],
           figures["unopened"], figures["purchases"], figures["wins"]))
    return 0 if figures["lost"] == figures["half"] == figures["unopened"] == 0 else 1


def soak_memory(opts):
    with tempfile.TemporaryDirectory(prefix="longshot-memory-") as data:
        args = [opts.binary, "--headless", "--stage", str(opts.stage), "--autoplay", "random",
                "--seed", "1", "--seconds", str(opts.seconds), "--progress", "--data-dir", data]
        run = Run(args)
    samples = [(float(s), int(r), int(h)) for s, r, h in re.findall(
        r"progress: frame=\d+ seconds=(\S+) scene=-?\d+ rss_kb=(\d+) heap_kb=(\d+)",
        "\n".join(run.progress))]
    if run.returncode != 0 or run.hung or len(samples) < 2:
        print("memory: the run failed (exit %d): %s" % (run.returncode, run.command()))
        return 1
    # The first minute loads and warms what the rest reuses (caches, pools): the start is taken
    # after it.
    start = next((s for s in samples if s[0] >= opts.warmup), samples[0])
    end = samples[-1]
    grew_kb = end[1] - start[1]
    print("memory: %s s of game time, stage %d, in %.0f s" % (end[0], opts.stage, run.seconds))
    print("memory: at %.0f s rss %d KiB heap %d KiB; at %.0f s rss %d KiB heap %d KiB; "
          "growth rss %+d KiB heap %+d KiB; highest rss %d KiB" %
          (start[0], start[1], start[2], end[0], end[1], end[2], grew_kb, end[2] - start[2],
           max(s[1] for s in samples)))
    return 0 if grew_kb < 1024 and end[2] - start[2] < 1024 else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="what", required=True)
    m = sub.add_parser("missions")
    m.add_argument("--binary", required=True)
    m.add_argument("--missions", type=int, default=10000)
    m.add_argument("--first", type=int, default=0,
                   help="the first mission's number: its seed less one, its place in the turn")
    m.add_argument("--jobs", type=int, default=3)
    m.add_argument("--seconds", type=float, default=30.0, help="game seconds a mission lasts")
    k = sub.add_parser("kills")
    k.add_argument("--binary", required=True)
    k.add_argument("--kills", type=int, default=1000, help="runs killed at a random moment")
    k.add_argument("--jobs", type=int, default=3)
    k.add_argument("--seed", type=int, default=1)
    r = sub.add_parser("memory")
    r.add_argument("--binary", required=True)
    r.add_argument("--seconds", type=float, default=3600.0)
    r.add_argument("--stage", type=int, default=16)
    r.add_argument("--warmup", type=float, default=60.0)
    opts = parser.parse_args()
    handler = {"missions": soak_missions, "kills": soak_kills, "memory": soak_memory}[opts.what]
    sys.exit(handler(opts))


if __name__ == "__main__":
    main()
