#!/usr/bin/python3
"""Writes docs/reference.md, the exact reference, from the public headers:
each header's opening comment (the rules every routine keeps), then every
declaration with the comment above it, word for word, under a heading with
an anchor per routine (reference.md#tubefx_mix16), so that the guide
(docs/effects.md) and others can point at one routine's exact rule.  The
headers are the text; the page is only their view, never edited by hand.

    header_reference.py [SOURCE_DIR]            writes SOURCE_DIR/docs/reference.md
    header_reference.py --check [SOURCE_DIR]    exits 1, saying so, when the
                                                page is not what the headers give

SOURCE_DIR defaults to the tree this script is in.  The test reference_page
(tests/tree) runs --check.
"""

import os
import re
import sys

HEADERS = (
    ("src/effects/include/tubefx/core.h", "<tubefx/core.h>", "core",
     "The core, `libtubefx-core` (pkg-config `tubefx-core`, CMake `tubefx::core`): the routines over plain "
     "pixel buffers, named by views."),
    ("src/effects/include/tubefx/effects.h", "<tubefx/effects.h>", "effects",
     "The Allegro 4 layer, `libtubefx` (pkg-config `tubefx`, CMake `tubefx::effects`): the same routines over "
     "Allegro 4 memory bitmaps, and `load_fitted`. Include it after `<allegro.h>`."),
)
PAGE = "docs/reference.md"
API = re.compile(r"^TUBEFX_API\b[^(]*?[ *]([a-z_0-9]+)\(")
TYPE = re.compile(r"^(?:typedef\s+)?(?:struct|enum)\s+([a-z_0-9]+)?")


def items(lines):
    """The header's parts, in order: (kind, comment lines, code lines, names).
    kind is "intro" (the opening comment), "routine", "type", "constants" or
    "note" (a comment over preprocessor code, such as the inline bodies')."""
    out = []
    i, n = 0, len(lines)
    first = True
    while i < n:
        line = lines[i]
        if not first and (line.startswith("typedef") or API.match(line)):
            # A declaration with no comment of its own.
            code = []
            while i < n and lines[i].strip() and not lines[i].startswith("/*"):
                code.append(lines[i])
                i += 1
            out.append(describe([], code))
            continue
        if not line.startswith("/*"):
            i += 1
            continue
        start = i
        while "*/" not in lines[i]:
            i += 1
        comment = lines[start:i + 1]
        i += 1
        if first:
            out.append(("intro", comment, [], []))
            first = False
            continue
        code = []
        while i < n and lines[i].strip() and not lines[i].startswith("/*"):
            code.append(lines[i])
            i += 1
        if not code or code[0].startswith("#"):
            # A comment over preprocessor lines: the library's names macro
            # (its comment is one line), or the inline bodies' note.
            if len(comment) > 1:
                out.append(("note", comment, [], []))
            if code and code[0].startswith("#if"):
                # What the note is about (the inline bodies): code, not text.
                depth = 0
                i -= len(code)
                while i < n:
                    if re.match(r"#\s*if", lines[i]):
                        depth += 1
                    elif re.match(r"#\s*endif", lines[i]):
                        depth -= 1
                        if depth == 0:
                            break
                    i += 1
            continue
        out.append(describe(comment, code))
    return out


def describe(comment, code):
    """A declaration's part: a routine's (or routines'), a type's or an
    enum's constants."""
    routines = [m.group(1) for m in map(API.match, code) if m]
    if routines:
        return ("routine", comment, code, routines)
    m = TYPE.match(code[0])
    if m and m.group(1):
        return ("type", comment, code, [m.group(1)])
    if m:
        # enum { ... }: the constants the comment is about
        return ("constants", comment, code, re.findall(r"^\s+([A-Z_0-9]+)\s*=", "\n".join(code), re.M))
    raise SystemExit(f"header_reference: cannot place this code: {code[0]!r}")


def strip_comment(comment):
    """A comment's text without /*, * and */."""
    text = []
    for line in comment:
        s = line.rstrip()
        s = re.sub(r"^/\*\s?", "", s)
        s = re.sub(r"\s*\*/$", "", s)
        s = re.sub(r"^ \*( |$)", "", s)
        text.append(s)
    while text and not text[-1].strip():
        text.pop()
    while text and not text[0].strip():
        text.pop(0)
    return text


def heading(kind, comment, names):
    if kind in ("routine", "type"):
        return ", ".join(f"`{n}`" for n in names)
    if kind == "constants":
        return "Constants: " + ", ".join(f"`{n}`" for n in names)
    # A note's heading is its first line, without the rule of dashes.
    first = strip_comment(comment)[0]
    first = re.sub(r"^-+\s*|\s*-+$", "", first).strip()
    return first[:1].upper() + first[1:]


def page(source):
    out = [
        "# tubefx reference: the headers",
        "",
        "<!-- Made by tools/header_reference.py from the public headers; edit the headers, then run it again"
        " (the test reference_page fails when this page differs from what they give). -->",
        "",
        "The public headers, `<tubefx/core.h>` and `<tubefx/effects.h>`, are the exact, normative text of the",
        "libraries: this page is their comments and declarations word for word, in their order, with an anchor",
        "for each routine. The guide, [effects.md](effects.md), says which routine to use for a job, with",
        "pictures and examples; where the two differ, the header is right.",
        "",
    ]
    toc = []
    body = []
    for path, shown, key, about in HEADERS:
        with open(os.path.join(source, path), encoding="utf-8") as f:
            lines = f.read().split("\n")
        parts = items(lines)
        toc.append(f"- [`{shown}`](#{key}): " + ", ".join(
            f"[`{n}`](#{n})" for kind, _, _, names in parts if kind == "routine" for n in names))
        body += [f'<a id="{key}"></a>', "", f"## `{shown}`", "", about, ""]
        for kind, comment, code, names in parts:
            if kind == "intro":
                body += ["```text"] + strip_comment(comment) + ["```", ""]
                continue
            body += [f"### {heading(kind, comment, names)}", ""]
            body += [f'<a id="{n}"></a>' for n in names if kind in ("routine", "type")]
            if kind in ("routine", "type"):
                body.append("")
            body += ["```c"] + comment + code + ["```", ""]
    return "\n".join(out + toc + [""] + body).rstrip("\n") + "\n"


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    source = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    text = page(source)
    target = os.path.join(source, PAGE)
    if check:
        try:
            with open(target, encoding="utf-8") as f:
                now = f.read()
        except OSError:
            now = None
        if now != text:
            print(f"header_reference: {PAGE} is not what the headers give; run python3 tools/header_reference.py "
                  "and commit the page", file=sys.stderr)
            if now is not None:
                import difflib
                sys.stderr.writelines(list(difflib.unified_diff(now.splitlines(True), text.splitlines(True),
                                                                PAGE, "from the headers"))[:40])
            return 1
        print(f"header_reference: {PAGE} is what the headers give")
        return 0
    with open(target, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
