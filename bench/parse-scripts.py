#!/usr/bin/python3
"""Parses every Python script under bench/ (files ending in .py and files
whose first line names python), so that a harness broken by an edit, say a
campaign record pasted outside its docstring, fails the test suite instead
of the next campaign. Exits 1, naming each script that does not parse.

    bench/parse-scripts.py
"""
import ast
import os
import sys


def python_scripts(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d != "__pycache__"]
        for name in sorted(files):
            path = os.path.join(folder, name)
            if name.endswith(".py"):
                yield path
                continue
            try:
                with open(path, "rb") as f:
                    first = f.readline()
            except OSError:
                continue
            if first.startswith(b"#!") and b"python" in first:
                yield path


def main():
    root = os.path.dirname(os.path.abspath(__file__))
    bad = 0
    count = 0
    for path in python_scripts(root):
        count += 1
        try:
            with open(path, encoding="utf-8") as f:
                ast.parse(f.read(), filename=path)
        except (SyntaxError, UnicodeDecodeError) as e:
            print(f"{os.path.relpath(path, root)}: {e}")
            bad += 1
    print(f"{count} scripts, {bad} that do not parse")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
