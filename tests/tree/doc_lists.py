#!/usr/bin/python3
"""Checks that what the docs list of the SIMD paths and the routines is
what the code and the headers have, and that the docs' links lead
somewhere.  The owners: the path names are the core's one table of them
(path_names, which simd_name() gives, in src/effects/simd/dispatch.cpp);
the routines are the TUBEFX_API declarations of the public headers.

    doc_lists.py SOURCE                  the headers, the README, docs/*.md
                                         and tubefx(3)'s table of routines
    doc_lists.py SOURCE --man NAME TEXT  a manual page as a reader sees it
                                         (test_man_pages.sh renders it)

The rules:
  paths    tubefx_simd_path's comment in core.h names exactly the paths of
           the table.  A paragraph (lines between blank ones; a table or a
           list is one) that names two or more SIMD paths names every one:
           as TUBEFX_SIMD takes them ("avx2", "off"; then "off" too), or as
           instruction sets (SSE2, AVX-512, SIMD128; the vector paths).  Not checked
           in docs/performance.md, which reports the runs it measured.
  names    every tubefx_<name> written is a routine or type of the headers,
           or a target or program of the build (tubefx_sdl2): a name the
           headers no longer have fails.
  routines tubefx(3)'s table of routines names exactly the routines of both
           headers, and every declaration of a routine in a C block of the
           docs is the header's, word for word but for TUBEFX_API, spaces
           and comments.
  links    every link of the README and docs/ to a file leads to one that
           exists, and every #anchor to a heading or <a id> of its page.
"""

import glob
import os
import re
import sys

failed = False


def fail(message):
    global failed
    print(f"doc_lists: {message}", file=sys.stderr)
    failed = True


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def path_names(source):
    text = read(os.path.join(source, "src/effects/simd/dispatch.cpp"))
    m = re.search(r"path_names\[[^]]*\]\s*=\s*\{([^}]*)\}", text)
    if not m:
        sys.exit("doc_lists: no table path_names in src/effects/simd/dispatch.cpp")
    names = re.findall(r'"([a-z0-9]+)"', m.group(1))
    if "off" not in names or len(names) < 2:
        sys.exit(f"doc_lists: path_names in dispatch.cpp reads {names}, want \"off\" and the vector paths")
    return names


def header_routines(source):
    names = set()
    for h in ("core.h", "effects.h"):
        text = read(os.path.join(source, "src/effects/include/tubefx", h))
        names |= set(re.findall(r"^TUBEFX_API\b[^(]*?[ *]([a-z_0-9]+)\(", text, re.M))
    return names


def squeeze(text):
    """A declaration without comments, TUBEFX_API and runs of spaces."""
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"\bTUBEFX_API\b", " ", text)
    text = re.sub(r"\s+", " ", text).strip()
    return re.sub(r"\s*([(),*;])\s*", r"\1", text)


def header_declarations(source):
    """Each routine's declaration in its header, squeezed."""
    found = {}
    for h in ("core.h", "effects.h"):
        text = read(os.path.join(source, "src/effects/include/tubefx", h))
        for m in re.finditer(r"^TUBEFX_API\b[^;{]*?\)\s*;", text, re.M | re.S):
            d = squeeze(m.group(0))
            found[re.search(r"([a-z_0-9]+)\(", d).group(1)] = d
    return found


def check_declarations(label, text, declared):
    """Each declaration of a routine in the text's C blocks is the header's."""
    for m in re.finditer(r"^```c\n(.*?)^```", text, re.M | re.S):
        first = text.count("\n", 0, m.start()) + 2
        block = re.sub(r"/\*.*?\*/", lambda c: " " * len(c.group(0)), m.group(1), flags=re.S)
        for d in re.finditer(r"^((?:const )?[a-z_0-9]+[ *]+([a-z_0-9]+)\([^;{]*?\)\s*;)", block, re.M | re.S):
            name = d.group(2)
            if name in declared and squeeze(d.group(1)) != declared[name]:
                line = first + block.count("\n", 0, d.start())
                fail(f"{label}:{line}: declares {name} as '{squeeze(d.group(1))}'; its header says "
                     f"'{declared[name]}'")


def known_names(source, routines):
    """The tubefx_ names a text may use: routines, the headers' types, and
    the build's targets and programs."""
    names = set(routines)
    for h in glob.glob(os.path.join(source, "src/effects/include/tubefx/*.h")):
        names |= set(re.findall(r"\b(?:struct|enum)\s+(tubefx_[a-z_0-9]+)", read(h)))
    for c in glob.glob(os.path.join(source, "**/CMakeLists.txt"), recursive=True) + glob.glob(
            os.path.join(source, "**/*.cmake"), recursive=True):
        if os.path.relpath(c, source).split(os.sep)[0].startswith("build"):
            continue
        names |= set(re.findall(r"add_(?:executable|library)\(\s*(tubefx_[a-z_0-9]+)", read(c)))
    return names


def paragraphs(text):
    """(first line number, paragraph) for each run of non-blank lines."""
    out, start, lines = [], None, []
    for i, line in enumerate(text.split("\n") + [""], 1):
        if line.strip():
            if start is None:
                start = i
            lines.append(line)
        elif start is not None:
            out.append((start, "\n".join(lines)))
            start, lines = None, []
    return out


def isa_word(name):
    """How prose writes a path's instruction set: AVX-512 for avx512,
    SIMD128 (WebAssembly's) for wasm."""
    if name == "wasm":
        return "SIMD128"
    m = re.fullmatch(r"([a-z]+)(\d{3,})", name)
    return (m.group(1).upper() + "-" + m.group(2)) if m else name.upper()


def check_paths(label, text, names):
    vector = [n for n in names if n != "off"]
    for line, para in paragraphs(text):
        # As the settings and results are written: lower case, whole words
        # (tubefx[avx2]:mix16 counts, kernels_avx2.cpp and avx512emu do not).
        said = {n for n in names if re.search(rf"(?<![\w-]){n}(?![\w-])", para)}
        if len(said & set(vector)) >= 2 and said != set(names):
            fail(f"{label}:{line}: a paragraph names the paths {', '.join(n for n in names if n in said)} "
                 f"but not {', '.join(n for n in names if n not in said)}; a paragraph that names two or more paths "
                 f"names every one (path_names in src/effects/simd/dispatch.cpp): {para[:160]!r}")
        # As instruction sets: SSE2, AVX2, AVX-512 (or AVX512), NEON, SIMD128
        # (or WASM).
        said = {n for n in vector
                if re.search(rf"(?<![\w-])(?:{re.escape(isa_word(n))}|{n.upper()})(?![\w-])", para)}
        if len(said) >= 2 and said != set(vector):
            fail(f"{label}:{line}: a paragraph names the instruction sets "
                 f"{', '.join(isa_word(n) for n in vector if n in said)} but not "
                 f"{', '.join(isa_word(n) for n in vector if n not in said)}; a paragraph that names two or more "
                 f"SIMD paths names every one (path_names in src/effects/simd/dispatch.cpp): {para[:160]!r}")


def check_names(label, text, known):
    for line, row in enumerate(text.split("\n"), 1):
        for name in re.findall(r"(?<![\w.])tubefx_[a-z0-9_]*[a-z0-9]", row):
            if name not in known:
                fail(f"{label}:{line}: names {name}, which is no routine or type of the headers nor a target of "
                     "the build")


def slug(heading):
    """A heading's anchor as GitHub makes it."""
    s = re.sub(r"<[^>]+>", "", heading.strip().lower())
    s = re.sub(r"[^\w\- ]", "", s)
    return s.replace(" ", "-")


def anchors(text):
    found, counts = set(), {}
    inside = False
    for row in text.split("\n"):
        if row.startswith("```"):
            inside = not inside
            continue
        if inside:
            continue
        m = re.match(r"#+\s+(.*)", row)
        if m:
            s = slug(m.group(1))
            n = counts.get(s, 0)
            counts[s] = n + 1
            found.add(s if n == 0 else f"{s}-{n}")
        found |= set(re.findall(r'<a id="([^"]+)"', row))
    return found


def check_links(source, pages):
    cache = {}
    for page in pages:
        text = read(page)
        label = os.path.relpath(page, source)
        inside = False
        for line, row in enumerate(text.split("\n"), 1):
            if row.startswith("```"):
                inside = not inside
                continue
            if inside:
                continue
            for target in re.findall(r"\]\(([^)\s]+)\)", row):
                if re.match(r"[a-z]+:", target):
                    continue
                file, _, anchor = target.partition("#")
                path = os.path.normpath(os.path.join(os.path.dirname(page), file)) if file else page
                if not os.path.exists(path):
                    fail(f"{label}:{line}: links to {file}, which does not exist")
                    continue
                if anchor and path.endswith(".md"):
                    if path not in cache:
                        cache[path] = anchors(read(path))
                    if anchor not in cache[path]:
                        fail(f"{label}:{line}: links to {target}, but {os.path.relpath(path, source)} has no "
                             f"heading or anchor {anchor}")


def comment_text(header):
    """A header's comments as text: their lines without /*, * and */."""
    rows = []
    for row in read(header).split("\n"):
        s = row.strip()
        if s.startswith("/*") or s.startswith("*"):
            s = re.sub(r"^/\*+|\*/$|^\*", "", s).strip()
            rows.append(s)
        else:
            rows.append("")
    return "\n".join(rows)


def man_table(source):
    """The names in tubefx(3)'s table of routines (man/tubefx.3.in)."""
    text = read(os.path.join(source, "man/tubefx.3.in"))
    m = re.search(r"^\.SH ROUTINES$(.*?)^\.TE$", text, re.M | re.S)
    if not m:
        sys.exit("doc_lists: man/tubefx.3.in has no table under .SH ROUTINES")
    return set(re.findall(r"^(?:\\fI)?([a-z][a-z_0-9]*)(?:\\fR)?$", m.group(1), re.M)) - {"l", "lx"}


def main(argv):
    if not argv:
        sys.exit(__doc__)
    source = os.path.abspath(argv[0])
    names = path_names(source)
    routines = header_routines(source)
    if len(routines) < 20:
        sys.exit(f"doc_lists: found only these routines in the headers: {sorted(routines)}")
    known = known_names(source, routines)
    rest = argv[1:]
    if rest:
        while rest:
            if rest[0] != "--man" or len(rest) < 3:
                sys.exit("usage: doc_lists.py SOURCE [--man NAME TEXT]...")
            text = read(rest[2])
            check_paths(rest[1], text, names)
            check_names(rest[1], text, known)
            rest = rest[3:]
        return report("the manual pages")

    core = os.path.join(source, "src/effects/include/tubefx/core.h")
    m = re.search(r"/\*((?:(?!\*/).)*?)\*/\s*TUBEFX_API[^;]*\btubefx_simd_path\(", read(core), re.S)
    said = re.findall(r'"([a-z0-9]+)"', m.group(1)) if m else []
    if sorted(said) != sorted(names):
        fail(f"core.h says tubefx_simd_path gives {', '.join(said) or 'nothing'}; the core's table has "
             f"{', '.join(names)}")
    for h in glob.glob(os.path.join(source, "src/effects/include/tubefx/*.h")):
        check_paths(os.path.relpath(h, source), comment_text(h), names)

    pages = [os.path.join(source, "README.md")] + sorted(glob.glob(os.path.join(source, "docs/*.md")))
    declared = header_declarations(source)
    if sorted(declared) != sorted(routines):
        sys.exit("doc_lists: the headers' declarations and their names disagree: "
                 f"{sorted(set(declared) ^ set(routines))}")
    for page in pages:
        label = os.path.relpath(page, source)
        text = read(page)
        if label != "docs/performance.md":
            check_paths(label, text, names)
        check_names(label, text, known)
        check_declarations(label, text, declared)
    check_links(source, pages)

    table = man_table(source)
    for r in sorted(routines - table):
        fail(f"tubefx(3)'s table of routines (man/tubefx.3.in) lacks {r}, which a header declares")
    for r in sorted(table - routines):
        fail(f"tubefx(3)'s table of routines (man/tubefx.3.in) names {r}, which no header declares")
    return report("the headers, the README, docs/ and tubefx(3)'s table")


def report(what):
    if not failed:
        print(f"doc_lists: {what} list the SIMD paths and the routines as the code has them, and their links lead "
              "somewhere")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
