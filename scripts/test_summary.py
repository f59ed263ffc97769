#!/usr/bin/env python3
"""The summary that scripts/test.sh prints at its end.

    test_summary.py LOG_DIR STEP...

Each STEP is NAME=STATUS (ok or failed).  A step whose LOG_DIR/NAME.xml
(CTest's JUnit output) exists is counted by its test cases: passed, failed
and skipped, each skipped case with its reason (the message a GoogleTest
skip gives, or the last line a skipping script prints); a step without one
counts as one case.  LOG_DIR/NAME.log is the step's output, whose compiler
warnings are counted.  The last line is "N passed, N failed".
"""
import os
import re
import sys
import xml.etree.ElementTree as ET


def skip_reason(out):
    lines = [l.rstrip() for l in (out or "").splitlines()]
    for i, l in enumerate(lines):
        # GoogleTest: "file:line: Skipped", the message on the lines after.
        if l.endswith(": Skipped"):
            msg = []
            for m in lines[i + 1:]:
                if m.startswith("[  SKIPPED ]") or not m.strip():
                    break
                msg.append(m.strip())
            if msg:
                return " ".join(msg)
    for l in reversed(lines):
        if l.strip() and not l.startswith("["):
            return l.strip()
    return "no reason given"


def main():
    log_dir, steps = sys.argv[1], sys.argv[2:]
    total_pass = total_fail = total_skip = 0
    for step in steps:
        name, status = step.rsplit("=", 1)
        xml = os.path.join(log_dir, name + ".xml")
        log = os.path.join(log_dir, name + ".log")
        warnings = 0
        if os.path.exists(log):
            with open(log, errors="replace") as f:
                warnings = sum(1 for l in f if re.search(r"\bwarning:", l))
        passed = failed = 0
        skipped = []
        if os.path.exists(xml):
            for case in ET.parse(xml).getroot().iter("testcase"):
                st = case.get("status", "")
                out = case.findtext("system-out")
                if case.find("failure") is not None or st == "fail":
                    failed += 1
                elif case.find("skipped") is not None or st in ("notrun", "disabled"):
                    reason = "disabled in this build" if st == "disabled" else skip_reason(out)
                    skipped.append((case.get("name"), reason))
                else:
                    passed += 1
            if status != "ok" and failed == 0:
                failed = 1   # the step failed outside its cases (configure, build)
        elif status == "ok":
            passed = 1
        else:
            failed = 1
        line = f"{name}: {passed} passed, {failed} failed, {len(skipped)} skipped"
        if warnings:
            line += f", {warnings} compiler warnings"
        print(line)
        for case, reason in skipped:
            print(f"   skipped {case}: {reason}")
        total_pass += passed
        total_fail += failed
        total_skip += len(skipped)
    print(f"{total_pass} passed, {total_fail} failed, {total_skip} skipped")


if __name__ == "__main__":
    main()
