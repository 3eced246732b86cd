#!/usr/bin/python3
"""Plots the growth benchmarks: cost per element and per line against the tree's size.

Run by the system Python, where Debian's python3-matplotlib installs.

usage: plot_growth.py RUN.json BEFORE.json OUT.png
RUN.json is a run of the suite or its summary (report.py); BEFORE.json a run of the build
phase of the growth benchmarks on the library as it was before the element index, drawn
dashed beside it.
"""
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import report  # noqa: E402

import matplotlib  # noqa: E402

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def series(path):
    """{(family, phase): [(count, {counter: median of the runs})]}, by count; the families
    of owned trees end in "_owned"."""
    out = {}
    for (group, rest), runs in report.load(path)[1].items():
        if not group.startswith("growth_"):
            continue
        phase, count = rest.split("/")
        family = group
        if count.endswith(report.OWNED):
            family, count = group + report.OWNED, count[:-len(report.OWNED)]
        medians = {c: statistics.median(r[c] for r in runs) for c in ("ns_per_elem", "ns_per_line")}
        out.setdefault((family, phase), []).append((int(count), medians))
    return {k: sorted(v, key=lambda cb: cb[0]) for k, v in out.items()}


def main():
    run, before = series(sys.argv[1]), series(sys.argv[2])
    fig, axes = plt.subplots(1, 2, figsize=(12, 4.5))
    panels = [("growth_elements", "ns_per_elem", "elements (one line, three dependencies each)",
               "ns per element"),
              ("growth_lines", "ns_per_line", "lines (five per interface element)", "ns per line")]
    for ax, (family, counter, xlabel, ylabel) in zip(axes, panels):
        for (fam, phase), points in sorted(run.items()):
            if fam in (family, family + report.OWNED):
                ax.plot([c for c, _ in points], [b[counter] for _, b in points],
                        marker="o", linestyle="-" if fam == family else ":",
                        label=phase + (" (owned tree)" if fam != family else ""))
        for (fam, phase), points in before.items():
            if fam == family:
                ax.plot([c for c, _ in points], [b[counter] for _, b in points], marker="x",
                        linestyle="--", color="grey", label=phase + " (before the index)")
        ax.set_xscale("log")
        ax.set_yscale("log")
        ax.set_xlabel(xlabel)
        ax.set_ylabel(ylabel)
        ax.grid(True, which="both", alpha=0.3)
        ax.legend(fontsize=8)
    fig.suptitle("acfg: cost per element and per line as the tree grows")
    fig.tight_layout()
    fig.savefig(sys.argv[3], dpi=110)


if __name__ == "__main__":
    main()
