"""Markdown tables of two runs of bench/scale/run, one table per store size,
with the goals the figures are held to.

    compare.py BEFORE.TXT AFTER.TXT
"""
import re
import sys

from plot_growth import read

# (bench, figure's line name, unit, {size: goal})
ROWS = [
    ("rebuild", "rebuild after a change", "ms", {}),
    ("rebuild", "rebuild, nothing changed (a filter change)", "ms", {}),
    ("rebuild", "baseline", "ms", {}),
    ("startup", "exec to first row", "ms", {100000: 120, 1000000: 1500}),
    ("startup", "open the store + baseline query", "ms", {}),
    ("action", "Space until painted and idle", "ms", {100000: 16, 1000000: 120}),
    ("action", "rebuild alone, after a change", "ms", {}),
    ("change", "commit to row shown, median", "ms", {100000: 25}),
    ("memory", "peak after ten rebuilds", "MB", {100000: 40, 1000000: 250}),
    ("memory", "per task", "KB", {}),
    ("stream", "export, per task", "us", {}),
    ("stream", "export, peak resident", "MB", {1000000: 300}),
    ("stream", "import, per task", "us", {}),
    ("stream", "import, peak resident", "MB", {1000000: 300}),
]


def growth(path):
    """{size: rebuild(size) / rebuild(size / 10)} from the "#growth" lines."""
    found = {}
    for line in open(path, encoding="utf-8"):
        m = re.match(r"#growth (\d+) \S+ (\S+)", line)
        if m:
            found[int(m.group(1))] = float(m.group(2))
    return found


def main():
    before, after = read(sys.argv[1]), read(sys.argv[2])
    sizes = sorted({s for runs in (before, after) for bench in runs.values() for f in bench.values() for s in f})
    for size in sizes:
        print(f"\n#### {size:,} tasks\n")
        print("| figure | before | after | after / before | goal |")
        print("|---|---|---|---|---|")
        for bench, name, unit, goals in ROWS:
            b = before.get(bench, {}).get(name, {}).get(size)
            a = after.get(bench, {}).get(name, {}).get(size)
            if b is None and a is None:
                continue
            goal = goals.get(size)
            verdict = "" if goal is None or a is None else f"<= {goal:g} {unit}: {'met' if a <= goal else 'missed'}"
            ratio = f"{a / b:.2f}" if a is not None and b else ""
            show = lambda v: "" if v is None else f"{v:.2f} {unit}"
            print(f"| {bench}: {name} | {show(b)} | {show(a)} | {ratio} | {verdict} |")
    gb, ga = growth(sys.argv[1]), growth(sys.argv[2])
    print("\n#### Growth of the rebuild after a change, start filters\n")
    print("| ratio | before | after | goal |")
    print("|---|---|---|---|")
    for size in sorted(set(gb) | set(ga)):
        a = ga.get(size)
        verdict = "" if a is None else f"<= 10: {'met' if a <= 10 else 'missed'}"
        b_text = "" if size not in gb else f"{gb[size]:.2f}"
        a_text = "" if a is None else f"{a:.2f}"
        print(f"| rebuild({size:,}) / rebuild({size // 10:,}) | {b_text} | {a_text} | {verdict} |")


if __name__ == "__main__":
    main()
