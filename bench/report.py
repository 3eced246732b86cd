#!/usr/bin/env python3
"""Prints the tables of a benchmark run as Markdown, and writes the run's summary.

    report.py RUN [machine.txt] [--memory memory.txt] [--before BEFORE] [--summary OUT]

RUN and BEFORE are Google Benchmark JSON or a summary that --summary wrote: for every
benchmark its counters, run by run. Ratio and growth benchmarks run several times,
interleaved with the others; each of their figures is given as the median of the runs with
the least and greatest in brackets, and a target counts as met when the median meets it
("every run" when the worst run does too). Workloads whose name ends in "_owned" are built
as trees whose storage the library owns; they have targets of their own.
"""
import json
import statistics
import sys

PHASES = ["build", "size", "encode", "respond_discard", "respond_process", "receive"]
LARGE = 100_000  # body bytes from which a "large" bound applies
OWNED = "_owned"
# The counters a summary keeps of each run.
KEPT = ["body_bytes", "bytes_per_second", "ns_per_run", "ns_per_elem", "ns_per_line",
        "x_memcpy", "last_chunk_x_memcpy", "protobuf_x", "protobuf_cached_x", "x_glib"]


class Target:
    """A ratio and its bounds for the two kinds of tree. A bound table maps a workload
    name, "large" (bodies of LARGE bytes or more) or "*" (every workload) to a bound; the
    most particular entry applies, and a workload without one is shown without verdict."""

    def __init__(self, title, group, counter, kind, full, owned):
        self.title, self.group, self.counter, self.kind = title, group, counter, kind
        self.bounds = {False: full, True: owned}

    def bound(self, workload, body):
        owned = workload.endswith(OWNED)
        table = self.bounds[owned]
        name = workload[:-len(OWNED)] if owned else workload
        for key in (name, "large" if body >= LARGE else None, "*"):
            if key in table:
                return table[key]
        return None

    def sign(self):
        return "≤" if self.kind == "max" else "≥"


TARGETS = [
    Target("passes / memcpy", "ratio_passes", "x_memcpy", "max",
           {"interfaces_10000": 8, "vlans_4094": 15, "snmp_200_traps_2000_keys": 6,
            "rendered_1000x8": 3},
           {"large": 3, "interfaces_10000x20x200B": 1.8}),
    Target("protobuf sizing once / passes", "ratio_passes", "protobuf_cached_x", "min",
           {"*": 1.0}, {"*": 2.0, "one_element": 1.5, "interfaces_10000x20x200B": 1.2}),
    Target("protobuf sizing twice / passes", "ratio_passes", "protobuf_x", "min", {}, {}),
    Target("last chunk / memcpy", "ratio_respond", "last_chunk_x_memcpy", "max", {},
           {"large": 3}),
    Target("respond / memcpy", "ratio_respond", "x_memcpy", "max",
           {"interfaces_10000": 10, "rendered_1000x8": 5, "vlans_4094": 50}, {"large": 6}),
    Target("build / direct GLib", "ratio_build", "x_glib", "max", {"*": 1.3}, {"*": 1.3}),
    Target("receive / memcpy", "ratio_receive", "x_memcpy", "max", {}, {}),
]
FLAT = 1.2  # greatest over least cost per element or line across the growth counts


def load(path):
    """(context, {(group, rest): [runs]}), each run a dict of counters."""
    with open(path) as f:
        run = json.load(f)
    rows = {}
    if isinstance(run["benchmarks"], dict):  # a summary
        for name, counters in run["benchmarks"].items():
            group, _, rest = name.partition("/")
            count = len(next(iter(counters.values())))
            rows[(group, rest)] = [{c: v[i] for c, v in counters.items()} for i in range(count)]
        return run["context"], rows
    for b in run["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        group, _, rest = b["name"].partition("/")
        rest = "/".join(p for p in rest.split("/")
                        if p != "manual_time" and not p.startswith("repeats:"))
        rows.setdefault((group, rest), []).append(b)
    return run["context"], rows


def write_summary(path, context, rows):
    """The run's counters, one benchmark a line: what docs/bench keeps of a run."""
    lines = []
    for (group, rest), runs in sorted(rows.items()):
        counters = {c: [float("%.6g" % r[c]) for r in runs] for c in KEPT if c in runs[0]}
        lines.append("    %s: %s" % (json.dumps(group + "/" + rest), json.dumps(counters)))
    ctx = {k: context[k] for k in ("date", "num_cpus", "mhz_per_cpu") if k in context}
    with open(path, "w") as f:
        f.write('{\n  "context": %s,\n  "benchmarks": {\n%s\n  }\n}\n' % (
            json.dumps(ctx), ",\n".join(lines)))


def duration(ns):
    return "%.0f ns" % ns if ns < 1e3 else "%.1f µs" % (ns / 1e3) if ns < 1e6 else \
        "%.1f ms" % (ns / 1e6)


def median(runs, counter):
    return statistics.median(r[counter] for r in runs)


def spread(runs, counter):
    values = [r[counter] for r in runs]
    return statistics.median(values), min(values), max(values)


def workloads(rows, groups, owned=None):
    """The workloads of the groups, smallest body first (runs come in shuffled order); with
    owned True or False, only those of that kind of tree."""
    sizes = {}
    for (g, w), runs in rows.items():
        if g in groups and (owned is None or w.endswith(OWNED) == owned):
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


def cell(runs, counter):
    if not runs or counter not in runs[0]:
        return "-"
    return "%.2f [%.2f–%.2f]" % spread(runs, counter)


def ratio_cell(runs, target, workload):
    text = cell(runs, target.counter)
    if text == "-":
        return text
    bound = target.bound(workload, runs[0]["body_bytes"])
    if bound is None:
        return text
    mid, low, high = spread(runs, target.counter)
    return "%s %s %g %s" % (text, target.sign(), bound,
                            verdict(mid, high if target.kind == "max" else low, bound,
                                    target.kind))


def ratio_table(rows, owned):
    names = workloads(rows, {t.group for t in TARGETS}, owned)
    if not names:
        return
    print("\n%s: median of the runs [least–greatest], then the target where one applies.\n" % (
        "Trees whose storage the library owns" if owned else "Trees under the full contract"))
    print("| workload | body bytes | runs | " + " | ".join(t.title for t in TARGETS) + " |")
    print("|---|---:|---:|" + "---|" * len(TARGETS))
    for w in names:
        any_runs = next(rows[(t.group, w)] for t in TARGETS if (t.group, w) in rows)
        cells = [ratio_cell(rows.get((t.group, w)), t, w) for t in TARGETS]
        print("| %s | %d | %d | %s |" % (w, any_runs[0]["body_bytes"], len(any_runs),
                                         " | ".join(cells)))


def growth_table(rows):
    series = {}
    for (group, rest), runs in rows.items():
        if group.startswith("growth_"):
            phase, count = rest.split("/")
            owned = count.endswith(OWNED)
            series.setdefault((group + (OWNED if owned else ""), phase), {})[
                int(count[:-len(OWNED)] if owned else count)] = runs
    if not series:
        return
    counts = sorted({n for points in series.values() for n in points})
    print("\nGrowth: median cost per element (elements) or per line (lines), ns; the last "
          "column is the greatest over the least of the medians (flat: ≤ %.1f).\n" % FLAT)
    print("| series | phase | " + " | ".join(str(n) for n in counts) + " | greatest / least |")
    print("|---|---|" + "---:|" * len(counts) + "---|")
    for (group, phase), points in sorted(series.items()):
        counter = "ns_per_elem" if group.startswith("growth_elements") else "ns_per_line"
        mids = {n: median(points[n], counter) for n in points}
        flat = max(mids.values()) / min(mids.values())
        print("| %s | %s | %s | %.2f %s |" % (
            group, phase, " | ".join("%.1f" % mids[n] if n in mids else "-" for n in counts),
            flat, "met" if flat <= FLAT else "**missed**"))


def compare_table(before_rows, rows):
    """Each target on each workload it applies to: the median of the runs [least–greatest]
    in the run before and in this run; and the time of one element's passes."""
    print("| target | workload | before | after | after meets it |")
    print("|---|---|---|---|---|")
    for t in TARGETS:
        for w in workloads(rows, {t.group}):
            after = rows[(t.group, w)]
            bound = t.bound(w, after[0]["body_bytes"])
            if bound is None:
                continue
            mid, low, high = spread(after, t.counter)
            print("| %s %s %g | %s | %s | %s | %s |" % (
                t.title, t.sign(), bound, w, cell(before_rows.get((t.group, w)), t.counter),
                cell(after, t.counter), verdict(mid, high if t.kind == "max" else low, bound,
                                                t.kind)))
    one = ("ratio_passes", "one_element")
    if one in rows and one in before_rows:
        print("| passes, ns per answer, no slower than before | one_element | %s | %s | %s |" % (
            cell(before_rows[one], "ns_per_run"), cell(rows[one], "ns_per_run"),
            "met" if median(rows[one], "ns_per_run") <= median(before_rows[one], "ns_per_run")
            else "**missed**"))


def main():
    args = sys.argv[1:]
    options = {}
    for flag in ("--before", "--summary", "--memory"):
        if flag in args:
            at = args.index(flag)
            options[flag] = args[at + 1]
            del args[at:at + 2]
    context, rows = load(args[0])
    if "--summary" in options:
        write_summary(options["--summary"], context, rows)
    if len(args) > 1:
        with open(args[1]) as f:
            for line in f:
                print(line.rstrip() + "  ")
    print("Run %s, %d CPUs at %s MHz\n" % (context["date"], context["num_cpus"],
                                          context["mhz_per_cpu"]))
    if any(g in PHASES for g, _ in rows):
        phases_table(rows)
    if any(g.startswith("ratio_") for g, _ in rows):
        ratio_table(rows, False)
        ratio_table(rows, True)
    growth_table(rows)
    if "--memory" in options:
        print("\nMemory (each workload in a process of its own):\n\n```")
        with open(options["--memory"]) as f:
            sys.stdout.write(f.read())
        print("```")
    if "--before" in options:
        print("\nEach target against the run before (median [least–greatest]):\n")
        compare_table(load(options["--before"])[1], rows)


if __name__ == "__main__":
    main()
