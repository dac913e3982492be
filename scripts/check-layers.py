#!/usr/bin/env python3
"""Fails when a file of src/ or tools/ includes a header of a library that is not below its own.

    scripts/check-layers.py [ROOT]      (default: the tree holding this script)

The libraries, the files of each and the libraries each links are the table cmake/layers.txt,
which CMake links every target from. A file may include the headers of its own library and of
every library its library links, directly or through others. A quoted include is resolved as the
compiler does: next to the including file, else against src/, else against tools/ (the include
roots); headers the build generates (duvrel/...) belong to the library whose step makes them.
Prints every include that runs up, and exits 1 if there is one.
"""

import re
import sys
from pathlib import Path

TABLE = Path(__file__).resolve().parent.parent / "cmake" / "layers.txt"

# Generated headers and the library whose build step writes them.
GENERATED = {
    "duvrel/build_config.h": "common",
    "duvrel/builtin_asset_data.h": "assets",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
CHECKED = ("src", "tools")


class Table:
    """cmake/layers.txt: where each library's files are and what each may include."""

    def __init__(self, text: str):
        self.places: list[tuple[str, str]] = []  # (folder/ or stem, library)
        links: dict[str, list[str]] = {}
        for line in text.splitlines():
            if not line or not line[0].isalpha():
                continue
            fields = line.split()
            if len(fields) != 5:
                raise ValueError(f"{TABLE}: five fields expected in: {line}")
            name, _target, _on, files, linked = fields
            links[name] = [] if linked == "-" else linked.split(",")
            self.places += [(place, name) for place in files.split(",")]
        for name, below in links.items():
            for link in below:
                if link not in links:
                    raise ValueError(f"{TABLE}: {name} links {link}, which is not in the table")
        self.below = {name: self._closure(name, links, ()) for name in links}

    def _closure(self, name: str, links: dict[str, list[str]], path: tuple) -> set[str]:
        if name in path:
            raise ValueError(f"{TABLE}: the links run in a circle: {' > '.join(path + (name,))}")
        out = set()
        for link in links[name]:
            out |= {link} | self._closure(link, links, path + (name,))
        return out

    def library_of(self, relative: str) -> str | None:
        """The library of a file named from the tree's root (None: not part of any)."""
        if relative.startswith("src/") and relative[len("src/"):] in GENERATED:
            return GENERATED[relative[len("src/"):]]
        stem = relative.rsplit(".", 1)[0]
        best, best_length = None, -1
        for place, name in self.places:
            if place.endswith("/"):
                hit = relative.startswith(place)
            else:
                hit = stem == place or relative == place
            if hit and len(place) > best_length:
                best, best_length = name, len(place)
        return best


def resolve(root: Path, including: str, header: str, table: Table) -> str | None:
    """The file (from the tree's root) a quoted include of `including` names, or None."""
    if header in GENERATED:
        return "src/" + header
    beside = (Path(including).parent / header).as_posix()
    if (root / beside).is_file():
        return beside
    for place in CHECKED:
        if table.library_of(f"{place}/{header}") is not None:
            return f"{place}/{header}"
    return None


def check(root: Path, table: Table | None = None) -> list[str]:
    table = table or Table(TABLE.read_text())
    faults = []
    for place in CHECKED:
        for path in sorted((root / place).rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            relative = path.relative_to(root).as_posix()
            own = table.library_of(relative)
            if own is None:
                faults.append(f"{relative}: not in any library of cmake/layers.txt")
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = match.group(1)
                file = resolve(root, relative, header, table)
                target = table.library_of(file) if file else None
                if target is None:
                    faults.append(f"{relative}:{number}: includes {header}, which no library has")
                elif target != own and target not in table.below[own]:
                    faults.append(f"{relative}:{number}: {own} includes {header} of {target}, "
                                  f"which is not below it")
    return faults


def main() -> int:
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else TABLE.parent.parent
    faults = check(root)
    for fault in faults:
        print(f"check-layers: {fault}", file=sys.stderr)
    if faults:
        print(f"check-layers: {len(faults)} include(s) against the layer order", file=sys.stderr)
        return 1
    print("check-layers: every include of src/ and tools/ runs down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
