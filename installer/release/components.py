"""The third-party code the package ships: which linked files belong to which component, and where
the build finds each component's version and licence texts. THIRD-PARTY-NOTICES.txt and the bill
of materials are both drawn from here, so they cannot disagree."""
import dataclasses
import os
import re
import subprocess
import sys
from urllib.parse import quote

import dep5


@dataclasses.dataclass
class Component:
    key: str  # SPDX identifier suffix
    name: str
    linked: str | None  # pattern over a linked file's normalised path; None: shipped beside
    licence: str  # SPDX licence expression
    supplier: str
    version: str = ""
    download: str = "NOASSERTION"
    homepage: str = ""
    purl: str = ""
    texts: list = dataclasses.field(default_factory=list)  # (heading, text) for the notices
    inputs: list = dataclasses.field(default_factory=list)  # linked files found in the map


# Order matters: the first pattern that matches a linked file names its component.
TABLE = [
    Component("brotli", "brotli (decoder)", r"/libbrotlidec\.a$", "MIT", "Organization: Debian"),
    Component("winpthreads", "mingw-w64 winpthreads", r"^/usr/x86_64-w64-mingw32/lib/lib(win)?pthread\.a$",
              "MIT AND BSD-3-Clause", "Organization: Debian"),
    Component("mingw-w64-runtime", "mingw-w64 runtime", r"^/usr/x86_64-w64-mingw32/lib/[^/]+\.(a|o)$",
              "ZPL-2.1 AND LicenseRef-mingw-w64-crt", "Organization: Debian"),
    Component("gcc-runtime", "GCC runtime libraries (libstdc++, libgcc)",
              r"^/usr/lib/gcc/x86_64-w64-mingw32/[^/]+/[^/]+\.(a|o)$",
              "GPL-3.0-or-later WITH GCC-exception-3.1", "Organization: Debian"),
    Component("webview2-loader", "Microsoft WebView2 loader (WebView2Loader.dll)", None,
              "LicenseRef-Microsoft-WebView2-SDK", "Organization: Microsoft Corporation"),
]
WEBVIEW2_LICENCE_FILE = "WebView2Loader-LICENSE.txt"


def linked_inputs(map_text):
    """Every file the link took code from: archives with a member included, and objects loaded."""
    found = set()
    in_archive_section = False
    for line in map_text.splitlines():
        if line.startswith("Archive member included"):
            in_archive_section = True
            continue
        if in_archive_section and line and not line[0].isspace():
            m = re.match(r"(.+?)\(([^()]*)\)$", line.strip())
            if m:
                found.add(m.group(1))
            elif line.startswith(("Discarded", "Memory", "Linker", "Allocating")):
                in_archive_section = False
        m = re.match(r"LOAD (.+\.(o|obj))$", line.strip())
        if m:
            found.add(m.group(1))
    return sorted({os.path.normpath(p) for p in found})


def classify(inputs, own_dirs):
    """(component key -> its inputs, third-party inputs no component claims). Relative paths and
    files under own_dirs are the program's own objects and archives."""
    owned = {}
    unclaimed = []
    for path in inputs:
        if not os.path.isabs(path) or any(path.startswith(os.path.join(d, "")) for d in own_dirs):
            continue
        for c in TABLE:
            if c.linked and re.search(c.linked, path):
                owned.setdefault(c.key, []).append(path)
                break
        else:
            unclaimed.append(path)
    return owned, unclaimed


def _run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout.strip()


def _debian_package(path):
    return _run("dpkg-query", "-S", os.path.realpath(path)).split(":")[0]


def _debian_version(package):
    return _run("dpkg-query", "-W", "-f=${Version}", package)


def _read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def _from_debian(c, package, text_for):
    c.version = _debian_version(package)
    c.purl = f"pkg:deb/debian/{package}@{quote(c.version, safe='.-_~')}"
    c.homepage = _run("dpkg-query", "-W", "-f=${Homepage}", package)
    c.texts = text_for(f"/usr/share/doc/{package}/copyright")


def _mingw_runtime_texts(copyright_file):
    # The C runtime's parts, and the project-wide licence; headers, tools and tests are not linked.
    return dep5.licence_texts(copyright_file, lambda f: f == "*" or f.startswith("mingw-w64-crt/"))


def _winpthreads_texts(copyright_file):
    return dep5.licence_texts(copyright_file, lambda f: f.startswith("mingw-w64-libraries/winpthreads/")
                              and not f.startswith("mingw-w64-libraries/winpthreads/tests"))


def _gcc_texts(copyright_file):
    text = _read(copyright_file)
    start = text.index("GCC RUNTIME LIBRARY EXCEPTION")
    end = text.index("requirements of the license of GCC.", start) + len("requirements of the license of GCC.")
    return [("Licence: GPL-3.0-or-later WITH GCC-exception-3.1. The exception permits distributing the "
             "compiled program under terms of its own and needs no notice; it is listed for completeness.",
             text[start:end])]


def resolve(map_text, own_dirs, deps_prefix, sdk_dir):
    """The components in the package with versions, addresses and texts as this build finds them.
    Raises ValueError naming any linked third-party file that no component claims."""
    owned, unclaimed = classify(linked_inputs(map_text), own_dirs)
    if unclaimed:
        raise ValueError("linked third-party files with no notice entry: " + ", ".join(unclaimed))
    found = []
    for template in TABLE:
        c = dataclasses.replace(template, texts=[], inputs=owned.get(template.key, []))
        if c.linked and not c.inputs:
            continue
        if c.key == "brotli":
            meta = os.path.join(deps_prefix, "share", "duvrel-deps", "brotli")
            c.version = _read(os.path.join(meta, "version")).strip()
            c.download = _read(os.path.join(meta, "source")).strip()
            c.purl = f"pkg:deb/debian/brotli@{quote(c.version, safe='.-_~')}?arch=source"
            c.texts = [("Licence: MIT (LICENSE of the Debian source package)", _read(os.path.join(meta, "LICENSE")))]
        elif c.key == "webview2-loader":
            nuspec = _read(next(os.path.join(sdk_dir, f) for f in sorted(os.listdir(sdk_dir)) if f.endswith(".nuspec")))
            c.version = re.search(r"<version>([^<]+)</version>", nuspec).group(1)
            c.homepage = re.search(r"<projectUrl>([^<]+)</projectUrl>", nuspec).group(1)
            c.purl = f"pkg:nuget/Microsoft.Web.WebView2@{c.version}"
            c.texts = [(f"Microsoft's licence; its full text ships beside the loader as {WEBVIEW2_LICENCE_FILE}.", "")]
        else:
            text_for = {"winpthreads": _winpthreads_texts, "mingw-w64-runtime": _mingw_runtime_texts,
                        "gcc-runtime": _gcc_texts}[c.key]
            _from_debian(c, _debian_package(c.inputs[0]), text_for)
        found.append(c)
    return found


def webview2_licence_text(sdk_dir):
    return _read(os.path.join(sdk_dir, "LICENSE.txt"))


def resolve_from_args(args, tool):
    """What the build linked, from the command line's --map, --own, --deps and --sdk; a link
    that names an archive nobody accounts for ends the tool with its reason."""
    with open(args.map, encoding="utf-8") as f:
        map_text = f.read()
    try:
        return resolve(map_text, args.own, args.deps, args.sdk)
    except ValueError as e:
        sys.exit(f"{tool}: {e}")
