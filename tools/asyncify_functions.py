#!/usr/bin/env python3
"""Lists the functions of the browser build that can be on the stack when the program
sleeps, for Asyncify to instrument only these (-sASYNCIFY_ONLY=@asyncify_functions.txt).

    node tests/web/asyncify_stacks.mjs DIR > stacks.txt
    tools/asyncify_functions.py DIR/qzpresent.wasm stacks.txt > src/frontends/web/asyncify_functions.txt

DIR holds the page linked as the release build but at -O0 (so that no function is
inlined after Asyncify's pass would have seen it), with the full -sASYNCIFY,
--profiling-funcs and --emit-symbol-map: tools/web_asyncify_list.sh does all of it.
The functions seen on the stack at a sleep (which covers the calls through pointers: the
host's virtual functions, the slide tables, std::function) are kept with every function
that calls one of them directly, or through a C++ exception's invoke_* wrapper with a
constant target. Names are written as C++ spells them (Binaryen escapes them itself),
a bracket that does not pair as the wildcard *.
Needs wasm-dis (binaryen, beside Emscripten).
"""
import re
import subprocess
import sys

# Imports that unwind the stack: the program's sleeps.
SLEEPS = {"emscripten_sleep", "qz_web_sleep"}

FUNC = re.compile(r"^ \(func \$(\S+)")
IMPORT = re.compile(r'^ \(import "[^"]*" "[^"]*" \(func \$(\S+)')
CALL = re.compile(r"\(call \$(\S+)")
CONST = re.compile(r"^\s*\(i32\.const (\d+)\)")
ELEM = re.compile(r"^ \(elem (?:\$\S+ )?\(i32\.const (\d+)\)((?: \$\S+)+)\)")


def unescape(name):
    return re.sub(r"\\([0-9a-f]{2})", lambda m: chr(int(m.group(1), 16)), name)


def listed(name):
    """The name as Binaryen's list parser takes it: one whose brackets do not pair (the
    demangler's decltype spellings) with each bracket a wildcard."""
    if name.count("(") == name.count(")") and name.count("<") == name.count(">"):
        return name
    return re.sub(r"[()<>]", "*", name)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    wat = subprocess.run(["wasm-dis", sys.argv[1]], check=True, capture_output=True,
                         text=True).stdout.splitlines()
    calls, table, imports = {}, {}, set()
    current = None
    for i, line in enumerate(wat):
        m = IMPORT.match(line)
        if m:
            imports.add(m.group(1))
            continue
        m = ELEM.match(line)
        if m:
            for k, name in enumerate(m.group(2).split()):
                table[int(m.group(1)) + k] = name[1:]
            continue
        m = FUNC.match(line)
        if m:
            current = m.group(1)
            calls[current] = set()
            continue
        if current is None:
            continue
        for m in CALL.finditer(line):
            target = m.group(1)
            if target.startswith("invoke_"):
                # The wrapper calls its first operand: a table index, mostly a constant.
                c = CONST.match(wat[i + 1]) if i + 1 < len(wat) else None
                if c and int(c.group(1)) in table:
                    calls[current].add(table[int(c.group(1))])
            else:
                calls[current].add(target)
    with open(sys.argv[2]) as f:
        seen = {line.strip() for line in f if line.strip()}
    unknown = seen - set(calls) - imports
    if unknown:
        sys.exit("not in this wasm: " + ", ".join(sorted(unknown)))
    sleeping = (SLEEPS & imports) | seen
    changed = True
    while changed:
        changed = False
        for f, targets in calls.items():
            if f not in sleeping and targets & sleeping:
                sleeping.add(f)
                changed = True
    for name in sorted(listed(unescape(f)) for f in sleeping - imports):
        print(name)


if __name__ == "__main__":
    main()
