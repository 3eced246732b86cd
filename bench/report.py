#!/usr/bin/env python3
"""Prints the tables of a benchmark run (Google Benchmark JSON) as Markdown."""
import json
import sys

PHASES = ["build", "size", "encode", "respond_discard", "respond_process", "receive"]
TARGETS = {  # counter: (bound, "max" or "min")
    ("ratio_passes", "x_memcpy"): (2.5, "max"),
    ("ratio_respond", "x_memcpy"): (6.0, "max"),
    ("ratio_passes", "protobuf_x"): (1.5, "min"),
    ("ratio_build", "x_glib"): (1.5, "max"),
}


def load(path):
    with open(path) as f:
        run = json.load(f)
    rows = {}
    for b in run["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        group, _, rest = b["name"].partition("/")
        rows[(group, rest.replace("/manual_time", ""))] = b
    return run["context"], rows


def duration(ns):
    return "%.0f ns" % ns if ns < 1e3 else "%.1f µs" % (ns / 1e3) if ns < 1e6 else \
        "%.1f ms" % (ns / 1e6)


def mbs(b):
    return b["bytes_per_second"] / 1e6


def workloads(rows, groups):
    seen = []
    for g, w in rows:
        if g in groups and w not in seen:
            seen.append(w)
    return seen


def phases_table(rows):
    print("Each cell: time of one answer's phase, body bytes per second, time per element.\n")
    print("| workload | body bytes | " + " | ".join(PHASES) + " |")
    print("|---|---:|" + "---:|" * len(PHASES))
    for w in workloads(rows, PHASES):
        cells = []
        for p in PHASES:
            b = rows.get((p, w))
            cells.append("%s, %.0f MB/s, %.1f ns/elem" % (
                duration(b["ns_per_run"]), mbs(b), b["ns_per_elem"])
                         if b else "-")
        body = next(rows[(p, w)]["body_bytes"] for p in PHASES if (p, w) in rows)
        print("| %s | %d | %s |" % (w, body, " | ".join(cells)))


def verdict(group, counter, value):
    bound, kind = TARGETS[(group, counter)]
    ok = value <= bound if kind == "max" else value >= bound
    return "%.2f (%s %s: %s)" % (value, "≤" if kind == "max" else "≥", bound,
                                 "met" if ok else "missed")


def ratio_table(rows):
    print("| workload | passes / memcpy | respond / memcpy | protobuf / passes "
          "| protobuf cached sizes / passes | build / direct GLib |")
    print("|---|---|---|---|---|---|")
    for w in workloads(rows, ["ratio_passes", "ratio_respond", "ratio_build"]):
        p, r, b = (rows.get((g, w)) for g in ("ratio_passes", "ratio_respond", "ratio_build"))
        print("| %s | %s | %s | %s | %s | %s |" % (
            w,
            verdict("ratio_passes", "x_memcpy", p["x_memcpy"]) if p else "-",
            verdict("ratio_respond", "x_memcpy", r["x_memcpy"]) if r else "-",
            verdict("ratio_passes", "protobuf_x", p["protobuf_x"]) if p else "-",
            "%.2f" % p["protobuf_cached_x"] if p else "-",
            verdict("ratio_build", "x_glib", b["x_glib"]) if b else "- (rendering)"))


def growth_table(rows, title):
    series = {}
    for (group, rest), b in rows.items():
        if group.startswith("growth_"):
            phase, count = rest.split("/")
            series.setdefault((group, phase), {})[int(count)] = b
    if not series:
        return
    counts = sorted({n for points in series.values() for n in points})
    print("\n%s\n" % title)
    print("| series | phase | " + " | ".join(str(n) for n in counts) + " |")
    print("|---|---|" + "---:|" * len(counts))
    for (group, phase), points in sorted(series.items()):
        counter = "ns_per_elem" if group == "growth_elements" else "ns_per_line"
        print("| %s (%s) | %s | %s |" % (group, counter.replace("_", " "), phase, " | ".join(
            "%.1f" % points[n][counter] if n in points else "-" for n in counts)))


def main():
    context, rows = load(sys.argv[1])
    print("Machine: %d CPUs at %s MHz, run %s\n" % (context["num_cpus"], context["mhz_per_cpu"],
                                                   context["date"]))
    if any(g in PHASES for g, _ in rows):
        phases_table(rows)
        print()
    if any(g.startswith("ratio_") for g, _ in rows):
        ratio_table(rows)
    growth_table(rows, "Growth (cost per element and per line, by phase):")


if __name__ == "__main__":
    main()
