#!/usr/bin/env python3
"""Lists the mutable file-scope and function-static state of the libraries.

State belongs to the object or environment that owns it. What is truly
process-wide (signal flags, the allocation wrapper, tables made once) says so
where it is defined: the paragraph of the definition (the non-blank lines
around it) holds a comment with the words "process-wide". Everything else
found is reported, and the check fails.

The writable objects come from the compiled archives (objdump's symbol
table: .data, .bss and their thread-local forms, not the relocated read-only
data). Their definitions are looked up by name in the sources compiled into
the archive member (the files of a unity batch, the grammar or scanner of a
generated parser), then in the headers; objects that are const once
initialised are skipped by their definition's text. What a generated parser
or scanner defines beyond its grammar's own text is the generator's state
and is accepted as such.

Usage: check-globals.py SOURCE_DIR BUILD_DIR ARCHIVE...
"""

import os
import re
import subprocess
import sys

WRITABLE = re.compile(r"^\.(bss|data|tbss|tdata)(\.|$)")
READ_ONLY = re.compile(r"^\.data\.rel\.ro(\.|$)")
# Compiler and sanitizer objects, vtables and type information.
IGNORED = re.compile(r"^(_ZGV|_ZTV|_ZTI|_ZTS|_ZStL8__ioinit|DW\.ref\.|___asan_gen_|__odr_asan|\.L)")
MARKER = re.compile(r"process-wide", re.IGNORECASE)


def members_and_lines(command, archive):
    """(member, line) pairs of the tool's output on the archive."""
    out = subprocess.run(command + [archive], check=True, capture_output=True, text=True).stdout
    member = None
    for line in out.splitlines():
        header = re.match(r"^(\S+\.o):(\s+file format.*)?$", line)
        if header:
            member = header.group(1)
            continue
        yield member, line


def writable_objects(archive):
    """(member, mangled name) of the objects in writable sections."""
    found = set()
    for member, line in members_and_lines(["objdump", "-t"], archive):
        fields = line.split()
        # address, flags (one to two words), section, size, name
        if len(fields) < 5 or "O" not in fields[1:-3]:
            continue
        section, name = fields[-3], fields[-1]
        if WRITABLE.match(section) and not READ_ONLY.match(section) and not IGNORED.match(name):
            found.add((member, name))
    return found


def tree_files(source_dir):
    """Base name -> paths of the tree's sources (build trees left out)."""
    index = {}
    for root, dirs, files in os.walk(source_dir):
        dirs[:] = [d for d in dirs if d not in ("build", ".git") and not d.startswith("build-")]
        for f in files:
            if re.search(r"\.(cc|c|h|hh|y|l)$", f):
                index.setdefault(f, []).append(os.path.join(root, f))
    return index


def member_sources(archive, member, build_dir, index):
    """The sources compiled into the archive member: the files a unity
    source includes, a generated parser's grammar or scanner, else the
    files of the member's name."""
    unity = re.match(r"^(unity_\d+_\w+\.\w+)\.o$", member)
    if unity:
        target = re.sub(r"^lib(.*)\.a$", r"\1", os.path.basename(archive))
        path = os.path.join(build_dir, "CMakeFiles", target + ".dir", "Unity", unity.group(1))
        with open(path, encoding="utf-8") as f:
            included = re.findall(r'#include "([^"]+)"', f.read())
        return [p for name in included for p in index.get(os.path.basename(name), [])]
    base = member[:-2]
    base = re.sub(r"\.tab\.cc$", ".y", re.sub(r"\.lex\.cc$", ".l", base))
    return index.get(base, [])


def is_generated(member):
    return re.search(r"\.(tab|lex)\.cc\.o$", member) is not None


def simple_name(name):
    """The object's own name and whether it is a function's static."""
    name = name.replace("(anonymous namespace)", "anonymous").replace("[abi:cxx11]", "")
    depth, cut = 0, 0
    for i, c in enumerate(name):
        if c in "<(":
            depth += 1
        elif c in ">)":
            depth -= 1
        elif depth == 0 and name.startswith("::", i):
            cut = i + 2
    in_function = re.search(r"\)( const)?( volatile)?( &&?)?::$", name[:cut]) is not None
    return name[cut:], in_function


NOT_A_DEFINITION = re.compile(r"^\s*(return|case|goto|delete|throw|using|typedef|extern|#|//|\*|/\*)")
ATTRIBUTES = re.compile(r"__attribute__\s*\(\(.*?\)\)\s*|\[\[.*?\]\]\s*")


def definition_lines(lines, own, function_static):
    """(line, head) indices of the definitions of the object: head is the
    line that starts the definition (the opening line of an unnamed struct
    whose closing line names the object)."""
    name = re.escape(own)
    typed = re.compile(r"^(\s*)([\w:<>,*&\s\[\]]*?[\s*&:])" + name +
                       r"\s*(\[[^\]]*\]\s*)*(=|;|,|\{|\()")
    pointer = re.compile(r"^(\s*)([\w:<>,*&\s]+)\(\s*\*\s*" + name + r"\s*\)\s*\(")
    closing = re.compile(r"^(\s*)\}\s*" + name + r"\s*(\[[^\]]*\]\s*)*(=|;)")
    found = []
    for i, raw in enumerate(lines):
        if own not in raw or NOT_A_DEFINITION.match(raw):
            continue
        text = ATTRIBUTES.sub("", raw)
        head = i
        match = closing.match(text)
        if match:
            while head > 0 and not re.search(r"\b(struct|class|union)\b[^;]*\{", lines[head]):
                head -= 1
        else:
            match = typed.match(text) or pointer.match(text)
            if not match or re.search(r"[.>]$", match.group(2)) or not match.group(2).strip():
                continue
        is_static = re.search(r"\b(static|thread_local)\b", lines[head]) is not None
        if function_static and not is_static:
            continue
        if not function_static and match.group(1):
            continue
        found.append((i, head))
    return found


def demangle(names):
    if not names:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(names), check=True, capture_output=True,
                         text=True).stdout.splitlines()
    return dict(zip(names, out))


def paragraph(lines, index):
    """The non-blank lines around lines[index]."""
    start = index
    while start > 0 and lines[start - 1].strip():
        start -= 1
    end = index
    while end + 1 < len(lines) and lines[end + 1].strip():
        end += 1
    return lines[start:end + 1]


def is_const(definition, own):
    """Whether the definition's text declares the object itself const (a
    pointer to const is not)."""
    head = re.split(r"(?<!\w)" + re.escape(own) + r"(?!\w)", definition, maxsplit=1)[0]
    if re.search(r"\bconstexpr\b", head):
        return True
    while re.search(r"<[^<>]*>", head):
        head = re.sub(r"<[^<>]*>", "", head)
    if "*" in head:
        head = head[head.rindex("*"):]
    return re.search(r"\bconst\b", head) is not None


def main():
    source_dir, build_dir, archives = sys.argv[1], sys.argv[2], sys.argv[3:]
    index = tree_files(source_dir)
    entries = [(archive, key) for archive in archives for key in sorted(writable_objects(archive))]
    names = demangle(sorted({key[1] for _, key in entries}))
    cache = {}

    def read(path):
        if path not in cache:
            with open(path, encoding="utf-8", errors="replace") as f:
                cache[path] = f.read().splitlines()
        return cache[path]

    def read_text(path):
        return "\n".join(read(path))

    undocumented, documented, generated = set(), 0, 0
    for archive, (member, mangled) in entries:
        name = names.get(mangled, mangled)
        own, function_static = simple_name(name)
        sources = member_sources(archive, member, build_dir, index)
        places = [(path, i, head) for path in sources
                  for i, head in definition_lines(read(path), own, function_static)]
        if not places and not is_generated(member):
            # Templates and inline objects: defined in a header.
            places = [(path, i, head) for paths in index.values() for path in paths
                      if path.endswith((".h", ".hh")) and own in read_text(path)
                      for i, head in definition_lines(read(path), own, function_static)]
        if not places:
            if is_generated(member):
                generated += 1
            else:
                undocumented.add(f"{os.path.basename(archive)}({member}): {name}: no definition found")
            continue
        bad = [(path, i) for path, i, head in places
               if not is_const(read(path)[head], own)
               and not any(MARKER.search(l) for l in paragraph(read(path), head))]
        if not bad:
            documented += 1
        for path, i in bad:
            undocumented.add(f"{os.path.relpath(path, source_dir)}:{i + 1}: {name}")
    for entry in sorted(undocumented):
        print(entry)
    print(f"{documented} const or documented process-wide, {generated} generated parsers' own, "
          f"{len(undocumented)} undocumented")
    return 1 if undocumented else 0


if __name__ == "__main__":
    sys.exit(main())
