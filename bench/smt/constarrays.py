"""Constant arrays over small bit-vector indices as declared arrays.

    arrays = ConstArrays()
    line = arrays.rewrite(line)      # for every line of a script
    arrays.decls, arrays.cells       # to go after the script's declarations
    arrays.placed(lines)             # the rewritten lines with them there

    without_names(text)              # every (! T :named N) in text as T

    constarrays.py LOGIC <SCRIPT     # the whole script so, in logic LOGIC

z3 4.8 answers wrongly on some scripts with constant arrays over indices of
a few bits (it finds two different ground stores over them equal), and
boolector reads no constant arrays. Each ((as const (Array (_ BitVec W) E)) V)
with W at most 8, and V naming no let-bound symbol, becomes a fresh array
whose every cell is asserted, after the script's declarations, to hold V:
the same array, by extensionality. Nor does boolector read named terms,
which check-sat-assuming scripts have among their assumptions.
"""
import re
import sys

CONST = re.compile(r"\(\(as const \(Array \(_ BitVec (\d+)\) (\(_ BitVec \d+\))\)\) ")


def term_end(text, i):
    """Where the term starting at text[i] ends (exclusive)."""
    depth = 0
    for j in range(i, len(text)):
        if text[j] == "(":
            depth += 1
        elif text[j] == ")":
            if depth == 0:
                return j
            depth -= 1
        elif text[j] == " " and depth == 0:
            return j
    return len(text)


def without_names(text):
    """text with every named term (! T :named N) as T."""
    while (at := text.find("(! ")) >= 0:
        end = term_end(text, at)
        inner = text[at + 3:end - 1].rsplit(" :named ", 1)[0]
        text = text[:at] + inner + text[end:]
    return text


def let_bound(text):
    """Every name a let in text binds."""
    names = set()
    for m in re.finditer(r"\(let \(", text):
        i = m.end()
        while i < len(text) and text[i] == "(":
            end = term_end(text, i)
            names.add(text[i + 1:end].split(None, 1)[0])
            i = end
            while i < len(text) and text[i] == " ":
                i += 1
    return names


class ConstArrays:
    def __init__(self):
        self.names = {}
        self.decls = []
        self.cells = []

    def rewrite(self, text):
        bound = let_bound(text)
        at = 0
        while (m := CONST.search(text, at)) is not None:
            end = term_end(text, m.end())
            width, element = int(m.group(1)), text[m.end():end]
            # The cells go outside every let: an element that names a
            # let-bound symbol keeps its constant array.
            if width > 8 or bound & set(re.findall(r"[^\s()]+", element)):
                at = m.end()
                continue
            key = (width, m.group(2), element)
            if key not in self.names:
                name = self.names[key] = f"const.{len(self.names)}"
                self.decls.append(
                    f"(declare-fun {name} () (Array (_ BitVec {width}) {m.group(2)}))")
                self.cells.extend(f"(assert (= (select {name} (_ bv{j} {width})) {element}))"
                                  for j in range(2**width))
            text = text[:m.start()] + self.names[key] + text[end + 1:]
            at = m.start()
        return text

    def placed(self, lines):
        """The rewritten lines with the fresh arrays declared and their cells
        asserted after the leading declarations: an element may name a
        declared constant, and a cell asserted before its declaration is an
        error that leaves the fresh array unconstrained."""
        at = next((i for i, line in enumerate(lines)
                   if not line.startswith(("(set-logic", "(declare-", "(define-"))), len(lines))
        return lines[:at] + self.decls + self.cells + lines[at:]


def main():
    arrays = ConstArrays()
    lines = [arrays.rewrite(line.rstrip("\n")) for line in sys.stdin
             if not line.startswith("(set-logic")]
    print("\n".join(arrays.placed([f"(set-logic {sys.argv[1]})"] + lines)))


if __name__ == "__main__":
    main()
