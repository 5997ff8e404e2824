#!/usr/bin/env python3
# The firmware's link check over `nm` of its libraries: no library calls a name that only a
# higher layer defines.
# Usage: linkcheck.py NM LIB:LAYER:PATH ...
import subprocess
import sys

STRONG = set("TDBR")
DEFINED = STRONG | set("WVu")


def symbols(nm, path):
    out = subprocess.run([nm, "-g", path], capture_output=True, text=True, check=True).stdout
    defined, strong, undefined = set(), set(), set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0] in "Uw":
            undefined.add(parts[1])
        elif len(parts) == 3 and parts[1] in DEFINED:
            defined.add(parts[2])
            if parts[1] in STRONG:
                strong.add(parts[2])
    return defined, strong, undefined


def main(nm, entries):
    libs = {}
    for entry in entries:
        name, layer, path = entry.split(":", 2)
        libs[name] = (int(layer), *symbols(nm, path))
    faults = []
    for name, (layer, _, _, undefined) in sorted(libs.items()):
        for sym in sorted(undefined):
            providers = [n for n, (l, d, _, _) in libs.items() if sym in d]
            if providers and all(libs[p][0] > layer for p in providers):
                faults.append(f"{name} calls up into {', '.join(providers)}: {sym}")
    for fault in faults:
        print(fault)
    print(f"{len(libs)} libraries checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
