#!/usr/bin/env python3
"""Prints the tables of a benchmark run (Google Benchmark JSON) as Markdown.

    report.py bench.json [machine.txt] [--before before.json]

Ratio and growth benchmarks run several times, interleaved with the others; each of their
figures is given as the median of the runs with the least and greatest in brackets, and a
target counts as met when the median meets it ("every run" when the worst run does too).
"""
import json
import statistics
import sys

PHASES = ["build", "size", "encode", "respond_discard", "respond_process", "receive"]
LARGE = 100_000  # body bytes from which the targets against memcpy apply

# column title, group, counter, bound, "max" or "min", applies to every workload or only large
TARGETS = [
    ("passes / memcpy", "ratio_passes", "x_memcpy", 2.0, "max", "large"),
    ("last chunk / memcpy", "ratio_respond", "last_chunk_x_memcpy", 3.0, "max", "large"),
    ("respond / memcpy", "ratio_respond", "x_memcpy", 6.0, "max", "large"),
    ("protobuf / passes", "ratio_passes", "protobuf_x", 1.5, "min", "all"),
    ("build / direct GLib", "ratio_build", "x_glib", 1.3, "max", "all"),
    ("receive / memcpy", "ratio_receive", "x_memcpy", 2.0, "max", "all"),
]
FLAT = 1.2  # greatest over least cost per element or line across the growth counts


def load(path):
    with open(path) as f:
        run = json.load(f)
    rows = {}
    for b in run["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        group, _, rest = b["name"].partition("/")
        rest = "/".join(p for p in rest.split("/")
                        if p != "manual_time" and not p.startswith("repeats:"))
        rows.setdefault((group, rest), []).append(b)
    return run["context"], rows


def duration(ns):
    return "%.0f ns" % ns if ns < 1e3 else "%.1f µs" % (ns / 1e3) if ns < 1e6 else \
        "%.1f ms" % (ns / 1e6)


def median(runs, counter):
    return statistics.median(r[counter] for r in runs)


def spread(runs, counter):
    values = [r[counter] for r in runs]
    return statistics.median(values), min(values), max(values)


def workloads(rows, groups):
    """The workloads of the groups, smallest body first (runs come in shuffled order)."""
    sizes = {}
    for (g, w), runs in rows.items():
        if g in groups:
            sizes[w] = runs[0]["body_bytes"]
    return sorted(sizes, key=lambda w: (sizes[w], w))


def phases_table(rows):
    print("Each cell: time of one answer's phase, body bytes per second, time per element.\n")
    print("| workload | body bytes | " + " | ".join(PHASES) + " |")
    print("|---|---:|" + "---:|" * len(PHASES))
    for w in workloads(rows, PHASES):
        cells = []
        for p in PHASES:
            runs = rows.get((p, w))
            cells.append("%s, %.0f MB/s, %.1f ns/elem" % (
                duration(median(runs, "ns_per_run")), median(runs, "bytes_per_second") / 1e6,
                median(runs, "ns_per_elem")) if runs else "-")
        body = next(rows[(p, w)][0]["body_bytes"] for p in PHASES if (p, w) in rows)
        print("| %s | %d | %s |" % (w, body, " | ".join(cells)))


def verdict(value, worst, bound, kind):
    def ok(v):
        return v <= bound if kind == "max" else v >= bound
    return "every run" if ok(worst) else "met" if ok(value) else "**missed**"


def ratio_cell(runs, counter, bound, kind, applies):
    if not runs or counter not in runs[0]:
        return "-"
    mid, low, high = spread(runs, counter)
    text = "%.2f [%.2f–%.2f]" % (mid, low, high)
    if not applies:
        return text
    return "%s %s" % (text, verdict(mid, high if kind == "max" else low, bound, kind))


def ratio_table(rows):
    print("Median of the runs [least–greatest]; the bound of each target in the heading, "
          "memcpy bounds for bodies of %d bytes or more.\n" % LARGE)
    print("| workload | body bytes | runs | " + " | ".join(
        "%s (%s %s)" % (title, "≤" if kind == "max" else "≥", bound)
        for title, _, _, bound, kind, _ in TARGETS) + " |")
    print("|---|---:|---:|" + "---|" * len(TARGETS))
    for w in workloads(rows, {t[1] for t in TARGETS}):
        any_runs = next(rows[(t[1], w)] for t in TARGETS if (t[1], w) in rows)
        body = any_runs[0]["body_bytes"]
        cells = [ratio_cell(rows.get((group, w)), counter, bound, kind,
                            scope == "all" or body >= LARGE)
                 for _, group, counter, bound, kind, scope in TARGETS]
        print("| %s | %d | %d | %s |" % (w, body, len(any_runs), " | ".join(cells)))


def growth_table(rows):
    series = {}
    for (group, rest), runs in rows.items():
        if group.startswith("growth_"):
            phase, count = rest.split("/")
            series.setdefault((group, phase), {})[int(count)] = runs
    if not series:
        return
    counts = sorted({n for points in series.values() for n in points})
    print("\nGrowth: median cost per element (elements) or per line (lines), ns; the last "
          "column is the greatest over the least of the medians (flat: ≤ %.1f).\n" % FLAT)
    print("| series | phase | " + " | ".join(str(n) for n in counts) + " | greatest / least |")
    print("|---|---|" + "---:|" * len(counts) + "---|")
    for (group, phase), points in sorted(series.items()):
        counter = "ns_per_elem" if group == "growth_elements" else "ns_per_line"
        mids = {n: median(points[n], counter) for n in points}
        flat = max(mids.values()) / min(mids.values())
        print("| %s | %s | %s | %.2f %s |" % (
            group, phase, " | ".join("%.1f" % mids[n] if n in mids else "-" for n in counts),
            flat, "met" if flat <= FLAT else "**missed**"))


def compare_table(before_rows, rows):
    """Each target on each workload it applies to: the median of the runs [least–greatest]
    in the run before and in this run."""
    print("| target | workload | before | after | after meets it |")
    print("|---|---|---|---|---|")
    for title, group, counter, bound, kind, scope in TARGETS:
        for w in workloads(rows, {group}):
            after = rows.get((group, w))
            body = after[0]["body_bytes"]
            if scope == "large" and body < LARGE:
                continue
            before = before_rows.get((group, w))

            def cell(runs):
                if not runs or counter not in runs[0]:
                    return "-"
                return "%.2f [%.2f–%.2f]" % spread(runs, counter)
            mid, low, high = spread(after, counter)
            print("| %s %s %s | %s | %s | %s | %s |" % (
                title, "≤" if kind == "max" else "≥", bound, w, cell(before), cell(after),
                verdict(mid, high if kind == "max" else low, bound, kind)))


def main():
    args = sys.argv[1:]
    before = None
    if "--before" in args:
        at = args.index("--before")
        before = args[at + 1]
        del args[at:at + 2]
    context, rows = load(args[0])
    if len(args) > 1:
        with open(args[1]) as f:
            for line in f:
                print(line.rstrip() + "  ")
    print("Run %s, %d CPUs at %s MHz\n" % (context["date"], context["num_cpus"],
                                          context["mhz_per_cpu"]))
    if any(g in PHASES for g, _ in rows):
        phases_table(rows)
        print()
    if any(g.startswith("ratio_") for g, _ in rows):
        ratio_table(rows)
    growth_table(rows)
    if before:
        print("\nEach target against the run on the code before the rework "
              "(median [least–greatest]):\n")
        compare_table(load(before)[1], rows)


if __name__ == "__main__":
    main()
