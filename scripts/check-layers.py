#!/usr/bin/env python3
"""Fails when a file of src/ includes a header of a layer above its own.

    scripts/check-layers.py [SRC_DIR]      (default: the tree's src/)

The layers are the libraries of src/ (common < net < bridge, assets < manifest < shell), each of
which links only downward. A file belongs to the library of its folder, except the pieces that sit
lower than their folder and form small libraries of their own (LOW_PIECES). Quoted includes are
resolved against the source root; headers the build generates (duvrel/...) belong to the library
whose step makes them. Prints every include that runs up, and exits 1 if there is one.
"""

import re
import sys
from pathlib import Path

# Library -> the libraries its files may include, besides its own. Order and links as in the
# CMakeLists of each folder.
MAY_INCLUDE = {
    "common": set(),
    "win32_base": {"common"},
    "local_scheme": set(),
    "net": {"common"},
    "window_entry": {"net", "common"},
    "devtools": {"net", "common"},
    "bridge": {"net", "common", "local_scheme"},
    "assets": {"net", "common", "local_scheme", "window_entry"},
    "manifest": {"assets", "bridge", "net", "common", "local_scheme", "window_entry", "win32_base"},
}
MAY_INCLUDE["shell"] = set(MAY_INCLUDE) - {"shell"}
# The programs built on the layers: the development host and the Windows entry point.
MAY_INCLUDE["devhost"] = MAY_INCLUDE["shell"] | {"shell", "devtools"}
MAY_INCLUDE["main"] = MAY_INCLUDE["devhost"]

# Files (relative to src/, without extension) that form a library below their folder's.
LOW_PIECES = {
    "shell/window_entry": "window_entry",
    "assets/local_scheme": "local_scheme",
    "shell/win32/unique_handle": "win32_base",
    "shell/win32/text": "win32_base",
}

# Generated headers and the library whose build step writes them.
GENERATED = {
    "duvrel/build_config.h": "common",
    "duvrel/builtin_asset_data.h": "assets",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def library_of(relative: str) -> str | None:
    """The library a file or header of src/ belongs to (None: not part of any)."""
    stem = relative.rsplit(".", 1)[0]
    if stem in LOW_PIECES:
        return LOW_PIECES[stem]
    if relative in GENERATED:
        return GENERATED[relative]
    if relative == "main.cpp":
        return "main"
    folder = relative.split("/", 1)[0]
    return folder if folder in MAY_INCLUDE and "/" in relative else None


def check(src: Path) -> list[str]:
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(src).as_posix()
        own = library_of(relative)
        if own is None:
            faults.append(f"{relative}: not in any library of src/")
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            header = match.group(1)
            target = library_of(header)
            if target is None:
                faults.append(f"{relative}:{number}: includes {header}, which no library of src/ has")
            elif target != own and target not in MAY_INCLUDE[own]:
                faults.append(f"{relative}:{number}: {own} includes {header} of {target}, "
                              f"which is not below it")
    return faults


def main() -> int:
    src = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "src"
    faults = check(src)
    for fault in faults:
        print(f"check-layers: {fault}", file=sys.stderr)
    if faults:
        print(f"check-layers: {len(faults)} include(s) against the layer order", file=sys.stderr)
        return 1
    print("check-layers: every include of src/ runs down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
