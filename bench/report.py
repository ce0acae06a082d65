"""Prints bench/run's results as one Markdown table of medians and ratios, then the decoy table."""

import json
import statistics
import sys
from pathlib import Path

results = Path(sys.argv[1])
repetitions = sys.argv[2]
startup_rounds = sys.argv[3] if len(sys.argv) > 3 else repetitions
rows = []


def row(what, ours, peer_name, peer, ratio, target, met):
    verdict = "—" if met is None else ("yes" if met else "**no**")
    rows.append(f"| {what} | {ours} | {peer_name} | {peer} | {ratio} | {target} | {verdict} |")


def medians(path):
    """Median real time in microseconds, and counters, of each benchmark in a JSON file."""
    found = {}
    for bench in json.loads(path.read_text())["benchmarks"]:
        if bench.get("aggregate_name") != "median":
            continue
        scale = {"us": 1.0, "ms": 1000.0, "ns": 0.001, "s": 1e6}[bench["time_unit"]]
        found[bench["run_name"].split("/")[0]] = (bench["real_time"] * scale, bench)
    return found


def ms(us):
    return f"{us / 1000:.2f} ms" if us >= 100 else f"{us:.0f} µs"


for level in ("ambient", "+300", "+1000"):
    path = results / f"scan-{level}.json"
    if not path.exists():
        continue
    # Other work starts and ends processes during the run: compare times per process.
    scan = {name: (time / bench["processes"], bench) for name, (time, bench) in medians(path).items()}
    ours, bench = scan["trovenix"]
    processes = int(bench["processes"])
    what = f"one scan, {level} ({processes} processes)"
    per = f"{ms(ours * processes)} ({ours:.2f} µs/process)"
    for peer, target, limit in (
        ("pgrep", "≥ 10× faster", lambda r: r >= 10),
        ("libproc2", "≥ 1.8× faster", lambda r: r >= 1.8),
    ):
        theirs = scan[peer][0]
        ratio = theirs / ours
        row(what, per, "pgrep -x per poll" if peer == "pgrep" else "libproc2 in process", ms(theirs * processes),
            f"{ratio:.1f}× faster", target, limit(ratio))
    floor = scan["floor"][0]
    up_to_300 = level != "+1000"
    row(what, per, "floor (open, read, close)", ms(floor * processes), f"{ours / floor:.2f}× the floor",
        "≤ 1.25× the floor" if up_to_300 else "—", ours / floor <= 1.25 if up_to_300 else None)
    costs = {}
    for line in (results / f"costs-{level}.txt").read_text().split("\n"):
        parts = line.split()
        if len(parts) == 3:
            costs[parts[0]] = (float(parts[1]), float(parts[2]))
    calls = costs["trovenix"][0]
    row(f"system calls per process, {level}", f"{calls:.2f}", "floor / libproc2 / pgrep -x",
        " / ".join(f"{costs[m][0]:.2f}" for m in ("floor", "libproc2", "pgrep")), "strace -c -f",
        "3 (the floor's)", calls <= max(3.0, costs["floor"][0]) + 0.05)
    row(f"instructions per process (callgrind, user space), {level}", f"{costs['trovenix'][1]:.0f}",
        "floor / libproc2 / pgrep -x", " / ".join(f"{costs[m][1]:.0f}" for m in ("floor", "libproc2", "pgrep")),
        f"{costs['trovenix'][1] / costs['libproc2'][1]:.2f}× libproc2", "—", None)

watch = {}
if (results / "watch.txt").exists():
    for line in (results / "watch.txt").read_text().split("\n"):
        if line.strip():
            key, value = line.split(maxsplit=1)
            watch[key] = value
if "launcher_cpu_ns" in watch:
    seconds = float(watch["seconds"])
    ours = float(watch["launcher_cpu_ns"]) / 1e6
    bare = float(watch["bare_cpu_ns"]) / 1e6
    share = ours / (seconds * 1000) * 100
    what = f"launcher watching {seconds:.0f} s, {watch['processes']} processes, Interval 5"
    row(what + ": CPU time", f"{ours:.1f} ms ({share:.3f} % of a core)", "bare Qt window", f"{bare:.1f} ms",
        f"{ours / bare:.1f}× the bare window" if bare else "—", "≤ 0.05 % of a core", share <= 0.05)
    ours_kib = float(watch["launcher_peak_kib"])
    bare_kib = float(watch["bare_peak_kib"])
    row(what + ": peak RSS", f"{ours_kib / 1024:.1f} MiB", "bare Qt window", f"{bare_kib / 1024:.1f} MiB",
        f"{ours_kib / bare_kib:.2f}×", "≤ 1.2×", ours_kib / bare_kib <= 1.2)
    if watch.get("launcher_ended") != "yes":
        row("launcher ends after the program", "did not end", "", "", "", "ends", False)
elif (results / "watch.txt").exists():
    row("launcher watching", "not measured: the launcher ended before the watch", "", "", "", "", None)

# startup.txt: "round program mapped [painted]" in microseconds, -1 for what was not seen.
startup = {}
if (results / "startup.txt").exists():
    for line in (results / "startup.txt").read_text().split("\n"):
        parts = line.split()
        if len(parts) < 3:
            continue
        for figure, value in zip(("mapped", "painted"), parts[2:]):
            if int(value) > 0:
                startup.setdefault((parts[1], figure), {})[parts[0]] = int(value)
for ours, peer, figure, what, peer_label, limit in () if not (results / "startup.txt").exists() else (
    ("chooser", "bare", "mapped", "start-up to the chooser mapped (Xvfb)", "bare Qt window mapped", 1.1),
    ("chooser", "bare", "painted", "start-up to the chooser painted (Xvfb)", "bare Qt window painted", 1.2),
    ("chooser", "bare-text", "painted", "start-up to the chooser painted (Xvfb)", "bare Qt window with a line of text painted",
     None),
    ("tray", "bare-tray", "mapped", "start-up to the tray icon shown (Xvfb, trayer)", "bare Qt tray icon shown", 1.1),
    ("tray", "bare", "mapped", "start-up to the tray icon shown (Xvfb, trayer)", "bare Qt window mapped", None),
    ("configurator", "bare", "mapped", "start-up to the configurator mapped (Xvfb)", "bare Qt window mapped", 1.2),
    ("configurator", "bare", "painted", "start-up to the configurator painted (Xvfb)", "bare Qt window painted",
     1.2),
    ("configurator", "bare-text", "painted", "start-up to the configurator painted (Xvfb)",
     "bare Qt window with a line of text painted", None),
):
    target = "—" if limit is None else f"≤ {limit}×"
    mine = startup.get((ours, figure), {})
    theirs = startup.get((peer, figure), {})
    # The machine's load drifts: each round's pair is compared, and the median of those ratios shown.
    rounds = sorted(set(mine) & set(theirs))
    if not rounds:
        row(what, "not measured: no window appeared", peer_label, "—", "", target, None)
        continue
    ratio = statistics.median(mine[r] / theirs[r] for r in rounds)
    row(what, ms(statistics.median(mine.values())), peer_label, ms(statistics.median(theirs.values())),
        f"{ratio:.2f}×", target, None if limit is None else ratio <= limit)

if (results / "settings.json").exists():
    settings = medians(results / "settings.json")
    if (results / "settings-save.json").exists():
        settings.update(medians(results / "settings-save.json"))
    for ours_name, peer_name, peer_label, limit in (
        ("load", "plain_read", "one plain read", 50_000),
        ("load_batch", "plain_read", "one plain read", 50_000),
        ("save", "plain_atomic_write", "one plain atomic write", 500_000),
        ("save_batch", "plain_atomic_write", "one plain atomic write", 500_000),
    ):
        if ours_name not in settings:
            row(f"configurator {ours_name}, full file", "not measured: the settings did not load whole",
                peer_label, ms(settings[peer_name][0]) if peer_name in settings else "—", "",
                f"≤ {limit // 1000} ms", None)
            continue
        ours = settings[ours_name][0]
        theirs = settings[peer_name][0]
        size = int(settings.get("load", (0, {}))[1].get("bytes", 0))
        how = "in one SettingsBatch" if ours_name.endswith("_batch") else "key by key, as the configurator does"
        row(f"configurator {ours_name.split('_')[0]} {how}, full file ({size} bytes)", ms(ours), peer_label, ms(theirs),
            f"{ours / theirs:.0f}×", f"≤ {limit // 1000} ms", ours <= limit)

# gpsd-floods.txt: "launcher case first-byte-ms peak-kib sent-after" and "configurator case peak-kib asked".
floods = results / "gpsd-floods.txt"
if floods.exists():
    launcher = {}
    configurator = {}
    for line in floods.read_text().split("\n"):
        parts = line.split()
        if len(parts) == 5 and parts[0] == "launcher":
            launcher.setdefault(parts[1], []).append(parts[2:])
        elif len(parts) == 4 and parts[0] == "configurator":
            configurator.setdefault(parts[1], []).append(parts[2:])

    def median_of(values):
        numbers = [float(v) for v in values if v != "-"]
        return statistics.median(numbers) if numbers else None

    names = {"line": "one endless line", "json": "one endless JSON object", "devices": "DEVICES with 100 000 devices",
             "replies": "replies without end"}
    base_peak = median_of(r[1] for r in launcher.get("none", []))
    for case, name in names.items():
        runs = launcher.get(case, [])
        if not runs or base_peak is None:
            continue
        peak = median_of(r[1] for r in runs)
        first = [float(r[0]) for r in runs if r[0] != "-"]
        worst = max(first) if len(first) == len(runs) else None
        after = sum(r[2] == "yes" for r in runs)
        what = f"launcher, gpsd's port floods ({name})"
        row(what + ": peak RSS", f"{peak / 1024:.1f} MiB", "the launcher without gpsd", f"{base_peak / 1024:.1f} MiB",
            f"{peak / base_peak:.2f}×", "≤ 1.5×", peak / base_peak <= 1.5)
        row(what + ": first byte on the line (slowest run)", "none in a run" if worst is None else ms(worst * 1000),
            "the start", "—", "", "≤ 1.5 s", worst is not None and worst <= 1500)
        row(what + ": \"SendAfter\" sent", f"{after} of {len(runs)} runs", "", "", "", "every run", after == len(runs))
    base_peak = median_of(r[0] for r in configurator.get("none", []))
    for case, name in names.items():
        runs = configurator.get(case, [])
        if not runs or base_peak is None:
            continue
        peak = median_of(r[0] for r in runs)
        asked = all(r[1] == "yes" for r in runs)
        row(f"configurator, gpsd's port floods ({name}): peak RSS" + ("" if asked else ", port not asked: no serial port listed"),
            f"{peak / 1024:.1f} MiB", "the configurator without gpsd", f"{base_peak / 1024:.1f} MiB",
            f"{peak / base_peak:.2f}×", "≤ 1.5×", peak / base_peak <= 1.5 if asked else None)

if (results / "stream.json").exists():
    stream = medians(results / "stream.json")
    if "stream" in stream and "gpsd_lexer" in stream:
        ours, bench = stream["stream"]
        theirs = stream["gpsd_lexer"][0]
        megabytes = bench.get("bytes", 0) / 1e6
        ratio = theirs / ours
        row(f"receiver stream, gpsd's recorded receivers ({megabytes:.1f} MB)", ms(ours),
            "gpsd's packet lexer, same bytes", ms(theirs), f"{ratio:.2f}× as fast", "≥ 1× as fast", ratio >= 1.0)

print(f"Medians of {repetitions} repetitions ({startup_rounds} rounds for start-up), measured together in one run.\n"
      "Scans: CPU time (user + system, a poll's own and that of the program it starts); the rest: wall-clock\n"
      "time. Start-up: each round starts every program once; its ratio is the median of the rounds' ratios.\n")
print("| measure | Trovenix | against | peer | ratio | target | met |")
print("|---|---|---|---|---|---|---|")
print("\n".join(rows))

decoys = results / "decoys.txt"
if decoys.exists():
    print("\nWhich decoys each way finds (expected: what Windows would answer for the program's file name).\n")
    print("| decoy | asked | expected | Trovenix | pgrep -x | libproc2 |")
    print("|---|---|---|---|---|---|")
    for line in decoys.read_text().split("\n"):
        if line:
            label, asked, expected, *found = line.split("\t")
            marks = [f + ("" if f == expected else " ✗") for f in found]
            label = label.replace("\\", "\\\\")
            print(f"| {label} | `{asked}` | {expected} | {' | '.join(marks)} |")
