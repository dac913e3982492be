"""The third-party notices cover what duvrel.exe really links: every third-party archive or object
in its link map belongs to a listed component, the shipped notices carry each component and its
licence texts, and the notices step refuses a link that takes in an unlisted archive.
  notices_test.py RELEASE_TOOLS NOTICES DEPS_PREFIX SDK_DIR VERSION -- COMPONENT_ARGS..."""
import os
import re
import subprocess
import sys
import tempfile

tools, notices_file, deps, sdk, version = sys.argv[1:6]
component_args = sys.argv[7:]
sys.path.insert(0, tools)
import components  # noqa: E402

failures = []


def check(ok, message):
    if not ok:
        failures.append(message)


def arg(name):
    return component_args[component_args.index(name) + 1]


map_text = open(arg("--map"), encoding="utf-8").read()
inputs = components.linked_inputs(map_text)
owned, unclaimed = components.classify(inputs, [arg("--own")])
check(not unclaimed, f"linked third-party files without an entry: {unclaimed}")
# The link is known to take these in; a parser that found none would pass everything.
for key in ("brotli", "winpthreads", "mingw-w64-runtime", "gcc-runtime"):
    check(owned.get(key), f"the map shows nothing of {key}")
check(any(p.endswith("libbrotlidec.a") for p in owned.get("brotli", [])), "libbrotlidec.a not seen in the map")

notices = open(notices_file, encoding="utf-8").read().replace("\r\n", "\n")
found = components.resolve(map_text, [arg("--own")], deps, sdk)
for c in found:
    check(re.search(rf"^\[\d+\] {re.escape(c.name)} {re.escape(c.version)}$", notices, re.M),
          f"no entry for {c.name} {c.version}")
# The licence texts themselves, from the inputs the build used.
brotli_licence = open(os.path.join(deps, "share/duvrel-deps/brotli/LICENSE"), encoding="utf-8").read()
check(brotli_licence.strip() in notices, "brotli's LICENSE text is missing")
for needle in ("GCC RUNTIME LIBRARY EXCEPTION", "Version 3.1, 31 March 2009",
               "Files: mingw-w64-libraries/winpthreads/*", "Copyright: 2011-2016 mingw-w64 project",
               "Files: mingw-w64-crt/crt/*", "Licence: ZPL-2.1", "WebView2Loader-LICENSE.txt",
               f"Third-party software in Duvrel {version}"):
    check(needle in notices, f"notices lack {needle!r}")
check("tests_pthread" not in notices, "winpthreads' test suite (not linked) is listed")

# The notices step itself: a table of extra link inputs and whether it must refuse them.
cases = [
    ("an unlisted third-party archive", "/usr/x86_64-w64-mingw32/lib/../../lib/x86_64-linux-gnu/libfoo.a(foo.o)", True),
    ("an unlisted third-party object", "LOAD /opt/sdk/lib/startup.o", True),
    ("the program's own archive", "libduvrel_extra.a(extra.cpp.obj)", False),
]
with tempfile.TemporaryDirectory() as work:
    for name, line, refused in cases:
        text = map_text.replace("Archive member included to satisfy reference by file (symbol)\n",
                                "Archive member included to satisfy reference by file (symbol)\n\n" + line + "\n"
                                + "                              somefile.o (symbol)\n", 1) \
            if not line.startswith("LOAD") else map_text + "\n" + line + "\n"
        path = os.path.join(work, "duvrel.map")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        args = list(component_args)
        args[args.index("--map") + 1] = path
        run = subprocess.run([sys.executable, os.path.join(tools, "notices.py"), *args, "--version", version,
                              "-o", os.path.join(work, "out.txt")], capture_output=True, text=True)
        if refused:
            check(run.returncode != 0 and "no notice entry" in run.stderr, f"{name}: not refused ({run.stderr})")
        else:
            check(run.returncode == 0, f"{name}: refused: {run.stderr}")

for f in failures:
    print("FAIL:", f, file=sys.stderr)
print(f"notices: {len(inputs)} linked files, components {', '.join(sorted(owned))}")
sys.exit(1 if failures else 0)
