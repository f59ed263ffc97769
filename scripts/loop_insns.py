#!/usr/bin/env python3
"""Counts the instructions of every loop in compiled code.

  scripts/loop_insns.py [--objdump aarch64-linux-gnu-objdump] FILE.o... [--only NAME] [--inner]

Reads `objdump -d -C` of each object file.  A loop is a backward branch to
an address in the same function; its body is every instruction from the
branch's target up to and including the branch.  Prints one line per loop:
the function, the body's address range, its instruction count, how many of
them load, store and multiply, and whether another loop lies inside it
(only innermost loops carry the per-pixel work), and how many bytes one pass
of it stores (aarch64 stores, and x86 vector and integer moves to memory):
divided by the pixel size, the pixels per pass, so that count / pixels is
the instructions per pixel.  --inner leaves the outer loops out.  A kernel
with a loop for each weight (the 16-bit blend's average chains) shows one
innermost loop a weight; with --inner the last constants set before each
loop are printed with it (x86 movabs, aarch64 movi), the weight among them.
"""
import argparse
import re
import subprocess
import sys

BRANCH = re.compile(r"^(b|b\.\w+|cbz|cbnz|tbz|tbnz|j\w+|loop\w*)$")


def functions(objdump, path):
    out = subprocess.run([objdump, "-d", "-C", "--no-show-raw-insn", path], check=True,
                         capture_output=True, text=True).stdout
    name, insns = None, []
    for line in out.splitlines():
        m = re.match(r"^[0-9a-f]+ <(.*)>:$", line)
        if m:
            if name:
                yield name, insns
            name, insns = m.group(1), []
            continue
        m = re.match(r"^\s+([0-9a-f]+):\s+(\S+)\s*(.*)$", line)
        if m and name:
            insns.append((int(m.group(1), 16), m.group(2), m.group(3)))
    if name:
        yield name, insns


REG_BYTES = {"w": 4, "x": 8, "q": 16, "d": 8, "s": 4, "h": 2, "b": 1}


def stored_bytes(op, args):
    """Bytes one aarch64 store instruction writes (0 for anything else)."""
    if not op.startswith("st"):
        return 0
    if op.startswith("st1"):
        regs = re.findall(r"v\d+\.(\d+)([bhsd])", args.split("[")[0])
        return sum(int(n) * {"b": 1, "h": 2, "s": 4, "d": 8}[t] for n, t in regs)
    if op == "strh":
        return 2
    if op == "strb":
        return 1
    size = REG_BYTES.get(args.strip()[:1], 0)
    return 2 * size if op == "stp" else size


X86_REG_BYTES = {"zmm": 64, "ymm": 32, "xmm": 16}


def stored_bytes_x86(op, args):
    """Bytes one x86 move to memory writes (0 for anything else)."""
    m = re.match(r"^(%\w+),(.*\(.*\).*)$", args)
    if not op.startswith(("mov", "vmov")) or not m:
        return 0
    src = m.group(1)
    for reg, n in X86_REG_BYTES.items():
        if reg in src:
            return n
    return {"b": 1, "w": 2, "l": 4, "q": 8}.get(op[-1], 0) if op.startswith("mov") else 0


def loops(insns):
    addrs = [a for a, _, _ in insns]
    found = []
    for i, (addr, op, args) in enumerate(insns):
        if not BRANCH.match(op):
            continue
        m = re.search(r"\b([0-9a-f]+) <", args)
        if not m:
            continue
        target = int(m.group(1), 16)
        if target <= addr and target >= addrs[0] and target in addrs:
            j = addrs.index(target)
            found.append((j, i))
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--objdump", default="aarch64-linux-gnu-objdump")
    ap.add_argument("--only", default="")
    ap.add_argument("--inner", action="store_true")
    ap.add_argument("files", nargs="+")
    args = ap.parse_args()
    for path in args.files:
        for name, insns in functions(args.objdump, path):
            if args.only not in name:
                continue
            ls = loops(insns)
            for j, i in ls:
                body = insns[j:i + 1]
                inner = any(j <= j2 and i2 <= i and (j2, i2) != (j, i) for j2, i2 in ls)
                if inner and args.inner:
                    continue
                ops = [op for _, op, _ in body]
                loads = sum(1 for o in ops if o.startswith("ld"))
                stores = sum(1 for o in ops if o.startswith("st"))
                muls = sum(1 for o in ops if "mul" in o or o.startswith(("mla", "mls", "madd", "msub")))
                written = sum(stored_bytes(op, a) + stored_bytes_x86(op, a) for _, op, a in body)
                consts = [a.split(",")[0 if a.startswith("$") else 1].strip()
                          for _, op, a in insns[max(0, j - 40):j] if op in ("movabs", "movi")]
                weight = f" after {' '.join(consts[-4:])}" if consts else ""
                print(f"{name[:60]:60} {body[0][0]:6x}-{body[-1][0]:6x} {len(body):4} insns"
                      f" (ld {loads}, st {stores}, mul {muls}), stores {written:2} bytes per pass"
                      f"{' outer' if inner else ''}{weight if args.inner else ''}")


if __name__ == "__main__":
    sys.exit(main())
