"""The growth plot: the figures bench/scale/run collected, against the
number of tasks, on log-log axes, with the line of linear growth from the
smallest size for comparison.

    plot_growth.py SCALE.TXT OUT.PNG
"""
import re
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

# (bench heading, figure's line name, label on the plot)
FIGURES = [
    ("rebuild", "rebuild after a change", "rebuild after a change (start filters), ms"),
    ("startup", "exec to first row", "start-up to the first row, ms"),
    ("action", "Space until painted and idle", "Space until painted and idle, ms"),
    ("change", "commit to row shown, median", "change from another process on screen, ms"),
    ("memory", "peak after ten rebuilds", "peak resident memory, MB"),
]


def read(path):
    """{bench: {figure: {size: value}}}, the first value of a figure at a size."""
    figures, bench, size = {}, None, None
    for line in open(path, encoding="utf-8"):
        heading = re.match(r"== bench-(\w+)", line)
        if heading:
            bench, size = heading.group(1), None
            continue
        tasks = re.match(r"\s*([\d,]+) tasks", line)
        if tasks:
            size = int(tasks.group(1).replace(",", ""))
            continue
        value = re.match(r"\s+(\S.*?)\s{2,}(-?[\d.]+)\s", line)
        if bench and size and value:
            figures.setdefault(bench, {}).setdefault(value.group(1), {}).setdefault(size, float(value.group(2)))
    return figures


def main():
    figures = read(sys.argv[1])
    fig, ax = plt.subplots(figsize=(8, 5.5))
    for bench, name, label in FIGURES:
        points = sorted(figures.get(bench, {}).get(name, {}).items())
        if not points:
            continue
        sizes, values = zip(*points)
        line, = ax.plot(sizes, values, marker="o", label=label)
        linear = [values[0] * s / sizes[0] for s in sizes]
        ax.plot(sizes, linear, linestyle=":", color=line.get_color(), linewidth=1)
    ax.set_xscale("log")
    ax.set_yscale("log")
    ax.set_xlabel("tasks in the store")
    ax.set_title("Tivvel's figures by store size (dotted: linear growth from the smallest)")
    ax.grid(True, which="both", linewidth=0.3)
    ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(sys.argv[2], dpi=100)


if __name__ == "__main__":
    main()
