#!/usr/bin/env python3
"""Checks the layering of src/: a file may reach (directly or through the
headers it includes) any header of its own layer or of a lower one, but of a
higher layer only that layer's services header, src/<folder>/<folder>_services.h.
Each higher layer declares there the few calls a lower one makes upward; any
other header of a higher layer would tie the lower layer to it.

It also checks what each folder's CMakeLists.txt states: USES names exactly
the folders of its own layer or below whose headers it includes, CALLS_UP
exactly the higher ones.

Prints every fault and exits 1 when there is one, or when an entry of
PENDING no longer occurs."""

import os
import re
import sys

# Lowest first. Folders on one line are one layer and may include each other.
LAYERS = [
    ["toolbox", "files.nif"],
    ["model"],
    ["documents"],
    ["params"],
    ["engine"],
    ["shell"],
    ["editing"],
    ["annotations", "midi"],
    ["interchange"],
]

# Includes that stay until their owners take them. An entry that no longer
# occurs fails the check, so the list only shrinks.
PENDING: set = set()

RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def folder_of(path):
    return path.split("/", 1)[0] if "/" in path else None


# Headers that belong to a layer's services although they are generated
# apart: the parameters' names are part of what lower layers may ask for.
SERVICE_PARTS = {
    "params/param_numbers.h",
    "params/param_catalogue_first.def",
    "params/param_catalogue_second.def",
}


def is_services_header(path):
    folder = folder_of(path)
    return folder is not None and (path == f"{folder}/{folder}_services.h" or path in SERVICE_PARTS)


LIBRARY = re.compile(r"vorn_library\(\s*\S+(.*?)\)", re.DOTALL)
KEYWORDS = ("USES", "CALLS_UP", "QT", "PUBLIC_QT")


def stated_uses(src, folder):
    """The USES and CALLS_UP lists of a folder's vorn_library call."""
    lists = {key: set() for key in KEYWORDS}
    with open(os.path.join(src, folder, "CMakeLists.txt"), encoding="utf-8") as f:
        match = LIBRARY.search(re.sub(r"#.*", "", f.read()))
    key = None
    for word in (match.group(1).split() if match else []):
        if word in KEYWORDS:
            key = word
        elif key:
            lists[key].add(word)
    return lists["USES"], lists["CALLS_UP"]


def check_cmake(src, includes):
    faults = []
    reached = {folder: set() for folder in RANK}
    for path, headers in includes.items():
        folder = folder_of(path)
        for header in headers:
            target = folder_of(header)
            if folder in RANK and target in RANK and target != folder and header in includes:
                reached[folder].add(target)
    for folder in sorted(RANK):
        uses, calls_up = stated_uses(src, folder)
        lower = {t for t in reached[folder] if RANK[t] <= RANK[folder]}
        higher = reached[folder] - lower
        for key, stated, actual in (("USES", uses, lower), ("CALLS_UP", calls_up, higher)):
            if stated != actual:
                faults.append(f"src/{folder}/CMakeLists.txt: {key} should be "
                              f"{' '.join(sorted(actual)) or '(nothing)'}, not "
                              f"{' '.join(sorted(stated)) or '(nothing)'}")
    return faults


def main():
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    src = os.path.normpath(src)
    includes = {}
    for root, _, files in os.walk(src):
        for name in files:
            if name.endswith((".h", ".cpp", ".def")):
                full = os.path.join(root, name)
                rel = os.path.relpath(full, src)
                with open(full, encoding="utf-8") as f:
                    includes[rel] = INCLUDE.findall(f.read())

    unknown = sorted({folder_of(p) for p in includes if folder_of(p) and folder_of(p) not in RANK})
    if unknown:
        print(f"check_includes: folders without a layer: {', '.join(unknown)}")
        return 1

    faults = []
    pending_seen = set()
    for path in sorted(includes):
        folder = folder_of(path)
        if folder is None:  # the program's entry sits above every layer
            continue
        rank = RANK[folder]
        # Depth-first over what the file reaches; a chain stops at a header
        # that is not in src/ (system and Qt headers).
        seen = set()
        stack = [(path, [path])]
        while stack:
            current, chain = stack.pop()
            for header in includes.get(current, []):
                if header in seen or header not in includes:
                    continue
                seen.add(header)
                target = folder_of(header)
                if target in RANK and RANK[target] > rank and not is_services_header(header):
                    if (path, header) in PENDING:
                        pending_seen.add((path, header))
                    else:
                        faults.append(" -> ".join(chain + [header]))
                    continue
                stack.append((header, chain + [header]))

    for fault in faults:
        print(f"upward include: {fault}")
    if faults:
        print(f"check_includes: {len(faults)} upward include(s); a lower layer may include only "
              "the services header <folder>/<folder>_services.h of a higher one")
    stale = sorted(PENDING - pending_seen)
    for path, header in stale:
        print(f"check_includes: {path} no longer reaches {header}; drop the pair from PENDING")
    cmake_faults = check_cmake(src, includes)
    for fault in cmake_faults:
        print(fault)
    return 1 if faults or stale or cmake_faults else 0

if __name__ == "__main__":
    sys.exit(main())
