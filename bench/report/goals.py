"""Reads the benchmarks' JSON results (and the start-up line) and prints one line per goal:
what was measured, the ratio, the goal and whether it was met, with a note: both sides'
processor time where the benchmark records it, the start-up runs' spread, or why nothing was
measured. Lines without a goal show measurements kept for comparison. Timings are not tests:
a missed goal never fails."""
import json
import os
import sys

# (program, benchmark run name, counter, what, direction, goal); direction "min" means the
# counter must be at least the goal, "max" at most; None: no goal, shown for comparison.
# "both cores": the measured side may use two, its baseline runs on one.
GOALS = [
    ("bench_package", "BM_DecipherDataRegion/manual_time", "speedup",
     "decipher 10 MB in place, vs OpenSSL Blowfish ECB (times faster)", "min", 1.0),
    ("bench_package", "BM_BuildSite/large/manual_time", "ratio_openssl",
     "build a 100-member 10 MB site (both cores), vs the same on OpenSSL", "max", 0.35),
    ("bench_package", "BM_BuildSite/large/manual_time", "ratio_decipher",
     "build a 100-member 10 MB site (both cores), vs deciphering it on one", "max", 0.8),
    ("bench_package", "BM_BuildSite/large/manual_time", "ratio_writes",
     "build a 100-member 10 MB site, vs writing the same files", None, None),
    ("bench_package", "BM_BuildSite/demo/manual_time", "ratio_openssl",
     "build the demo site, vs the same on OpenSSL", None, None),
    ("bench_package", "BM_BuildSite/demo/manual_time", "ratio_writes",
     "build the demo site, vs writing the same files", None, None),
    ("bench_package", "BM_PackageToSite/manual_time", "ratio_openssl",
     "open, check, decipher and build a 10 MB package (both cores), vs the same on OpenSSL", "max", 0.35),
    ("bench_package", "BM_PackageToSite/manual_time", "ratio_decipher",
     "open, check, decipher and build a 10 MB package (both cores), vs deciphering it on one", "max", 0.8),
    ("bench_package", "BM_PackageToSite/manual_time", "ratio_writes",
     "open, check, decipher and build a 10 MB package, vs read it and write its members", None, None),
    ("bench_userdata", "BM_SaveUserData/full/manual_time", "ratio",
     "durable save of a full .lum, vs one write and fsync", "max", 2.0),
    ("bench_userdata", "BM_LoadUserData/full/manual_time", "ratio",
     "load a full .lum, vs reading its bytes", None, None),
    ("bench_text_encoding", "BM_DownloadedTextToCp1252/manual_time", "speedup",
     "4 MB downloaded UTF-8 to cp1252 + references, vs iconv (times faster)", "min", 5.0),
    ("bench_text_encoding", "BM_ToolkitTextToCp1252/manual_time", "speedup",
     "4 MB toolkit UTF-8 to cp1252 + references, vs iconv (times faster)", "min", 5.0),
    ("bench_notes", "BM_WriteNotepadPage_FullNotepad/manual_time", "ratio",
     "write the largest notepad's page, vs writing its bytes", None, None),
    ("bench_notes", "BM_WriteDiaryPage_FullDiary/manual_time", "ratio",
     "write the largest diary's page, vs writing its bytes", None, None),
    ("bench_userdata", "BM_SaveUserData/typical/manual_time", "ratio",
     "durable save of a typical .lum, vs one write and fsync", None, None),
    ("bench_userdata", "BM_LoadUserData/typical/manual_time", "ratio",
     "load a typical .lum, vs reading its bytes", None, None),
    ("bench_fetch", "BM_TwentyLoopbackFetches/manual_time", "ratio",
     "20 loopback fetches of 100 KB, vs a bare libcurl loop", "max", 1.2),
    ("bench_keyword_run", "BM_KeywordRunOverLoopback/manual_time", "ratio",
     "a 20-batch keyword run on loopback, vs a bare libcurl loop fetching the same answers", "max", 1.1),
    ("bench_gateway", "BM_GatewayCacheHitsVsStaticNginx/iterations:6/manual_time", "speedup",
     "qen-gateway cache hits/s, 32 clients, as a share of nginx serving the same file", "min", 1.0),
    ("bench_gateway", "BM_RelatedPageFromTheCache/iterations:3000/manual_time", "p99_ms",
     "a related page from the gateway's cache (10,000 videos cached), 99th percentile in ms", "max", 2.0),
    ("bench_gateway", "BM_LatestVideosThroughWarmGatewayVsFeedSim/manual_time", "ratio",
     "a latest-videos run through the gateway (warm cache), vs straight against feedsim", "max", 1.1),
    ("bench_video_pages", "BM_WriteVideoPages_FullStore/manual_time", "ratio_to_plain_write",
     "write every videos page of a full store, vs writing the same bytes", "max", 2.0),
    ("bench_gateway_articles", "BM_MainTextVsGumboParse/manual_time", "ratio",
     "main text of a 300 KB article page, vs gumbo parsing it alone", "max", 2.0),
    ("bench_articles", "Growth/*", "growth_4x",
     "article text, worst hostile shape: 4 MB time over 1 MB time", "max", 5.0),
    ("bench_qen_data", "BM_QenDataPeakMemory/export_lone_surrogates/iterations:1/manual_time", "peak_ratio",
     "qen-data export of a 200 MB .lum of lone surrogates, peak memory over input", "max", 3.0),
    ("bench_qen_data", "BM_QenDataPeakMemory/check_lone_surrogates/iterations:1/manual_time", "peak_ratio",
     "qen-data check of the same, peak memory over input", "max", 3.0),
    ("bench_qen_data", "BM_QenDataPeakMemory/salvage_lone_surrogates/iterations:1/manual_time", "peak_ratio",
     "qen-data salvage of the same, peak memory over input", "max", 3.0),
    ("bench_qen_data", "BM_QenDataPeakMemory/import_nested_brackets/iterations:1/manual_time", "peak_ratio",
     "qen-data import of 50 MB of nested brackets, peak memory over input", "max", 3.0),
    ("bench_qen_data", "BM_QenDataPeakMemory/import_brackets_in_a_date/iterations:1/manual_time", "peak_ratio",
     "qen-data import of 50 MB of brackets in a diary date, peak memory over input", "max", 3.0),
    ("bench_qen_data", "BM_QenDataPeakMemory/import_long_ascii_note/iterations:1/manual_time", "peak_ratio",
     "qen-data import of a 50 MB note, peak memory over input", "max", 3.0),
    ("bench_qen_data", "BM_QenDataPeakMemory/import_long_note_outside_cp1252/iterations:1/manual_time", "peak_ratio",
     "qen-data import of a 50 MB note outside cp1252 (its .lum alone is 3.5 times it), peak over input", None, None),
]


def results_of(folder, program):
    """run name -> counters (the median of the repetitions where there are several)."""
    path = os.path.join(folder, program + ".json")
    if not os.path.exists(path):
        return None
    with open(path) as file:
        data = json.load(file)
    found = {}
    for run in data.get("benchmarks", []):
        name = run.get("run_name", run.get("name"))
        if run.get("error_occurred"):
            found[name] = {"error": run.get("error_message", "error")}
        elif run.get("run_type") == "aggregate":
            if run.get("aggregate_name") == "median":
                found[name] = run
        else:
            found.setdefault(name, run)
    return found


def pick(results, name, counter, direction):
    """The named run; a name ending in "*" stands for the worst of the runs it starts."""
    if not name.endswith("*"):
        return results.get(name)
    runs = [run for run_name, run in results.items()
            if run_name.startswith(name[:-1]) and counter in run]
    if not runs:
        return None
    worst = min if direction == "min" else max
    return worst(runs, key=lambda run: run[counter])


def shown(value, goal):
    """Two decimals, or three where two would make a value beside its goal look equal to it."""
    text = f"{value:.2f}"
    return f"{value:.3f}" if goal is not None and float(text) == goal and value != goal else text


def verdict(value, direction, goal):
    if direction is None:
        return "-", "no goal"
    met = value >= goal if direction == "min" else value <= goal
    return ("at least " if direction == "min" else "at most ") + f"{goal:g}", "met" if met else "MISSED"


def benchmark_rows(folder):
    rows = []
    for program, name, counter, what, direction, goal in GOALS:
        results = results_of(folder, program)
        run = pick(results, name, counter, direction) if results is not None else None
        goal_text = verdict(0, direction, goal)[0]
        if run is None or counter not in run:
            # An error, or a label saying why this baseline was left out (OpenSSL without Blowfish).
            reason = (run.get("error") or run.get("label")) if run else None
            rows.append((what, "-", goal_text, "not measured", reason or "not run"))
            continue
        note = processor_note(program, run, counter)
        rows.append((what, shown(run[counter], goal), *verdict(run[counter], direction, goal), note))
    return rows


# Programs whose sides run whole inside the benchmark's process, so that its processor time
# is each side's work (not a server's in another process).
WHOLE_IN_PROCESS = {"bench_package", "bench_userdata", "bench_text_encoding", "bench_notes"}


def processor_note(program, run, counter):
    """Both sides' processor time, every thread's: what the work costs however busy the
    machine was, beside the clock's ratio."""
    if program not in WHOLE_IN_PROCESS:
        return ""
    suffix = counter.split("_", 1)[1] if "_" in counter else ""
    mine, theirs = run.get("cpu_ms"), run.get("baseline" + (f"_{suffix}" if suffix else "") + "_cpu_ms")
    if mine is None or theirs is None:
        return ""
    return f"processor {mine:.3g} ms vs {theirs:.3g} ms"


def startup_rows(folder):
    path = os.path.join(folder, "startup.txt")
    values = {}
    if os.path.exists(path):
        with open(path) as file:
            for line in file:
                if line.startswith("RESULT "):
                    values = dict(item.split("=", 1) for item in line.split()[1:])
    rows = []
    for key, what, goal in (("startup_ratio", "quiet", 1.05), ("busy_startup_ratio", "one core busy", 1.15)):
        what = f"start-up to the first page (10 MB package), {what}, vs a bare web view window"
        if key not in values:
            rows.append((what, "-", f"at most {goal:g}", "not measured", "not run (no display or Xvfb)"))
            continue
        # The median of the runs' ratios, each run beside the bare window's next to it.
        ratio = float(values[key])
        spread = ""
        if key + "_low" in values:
            spread = f"runs {float(values[key + '_low']):.2f} to {float(values[key + '_high']):.2f}"
        rows.append((what, f"{ratio:.2f}", f"at most {goal:g}", "met" if ratio <= goal else "MISSED", spread))
    if "rss_extra_mb" in values:
        extra, allowed = float(values["rss_extra_mb"]), float(values["rss_allowed_mb"])
        rows.append(("resident memory then, MB above the bare window's", f"{extra:.1f}",
                     f"at most {allowed:.1f}", "met" if extra <= allowed else "MISSED", ""))
    return rows


def main(folder):
    rows = benchmark_rows(folder) + startup_rows(folder)
    width = max(len(row[0]) for row in rows)
    print(f"{'what':<{width}}  {'ratio':>7}  {'goal':<13} {'result':<12} note")
    for what, ratio, goal_text, state, note in rows:
        print(f"{what:<{width}}  {ratio:>7}  {goal_text:<13} {state:<12} {note}".rstrip())


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
