"""Writes THIRD-PARTY-NOTICES.txt: every third-party component in the package, with the licence
texts that apply, drawn from what the link of duvrel.exe really took in (its map). Fails when a
linked third-party file belongs to no listed component.
  notices.py --map MAP --own DIR --deps PREFIX --sdk SDK_DIR --version X.Y.Z -o OUT"""
import argparse

import components


def render(found, version):
    lines = [f"Third-party software in Duvrel {version}", "=" * 40, "",
             "duvrel.exe is linked statically with the components below (versions as the build found",
             "them); WebView2Loader.dll beside it is Microsoft's.", ""]
    for i, c in enumerate(found, 1):
        lines += ["-" * 78, f"[{i}] {c.name} {c.version}", f"    Licence: {c.licence}"]
        if c.inputs:
            lines.append("    Linked from: " + ", ".join(sorted({p.rsplit('/', 1)[-1] for p in c.inputs})))
        if c.homepage:
            lines.append(f"    Home page: {c.homepage}")
        lines.append("")
        for heading, text in c.texts:
            lines += [heading, ""]
            if text:
                lines += [text.rstrip(), ""]
    return "\n".join(lines).rstrip() + "\n"


def main():
    ap = argparse.ArgumentParser()
    for name in ("map", "deps", "sdk", "version"):
        ap.add_argument(f"--{name}", required=True)
    ap.add_argument("--own", action="append", default=[])
    ap.add_argument("-o", required=True)
    args = ap.parse_args()
    found = components.resolve_from_args(args, "notices")
    with open(args.o, "w", encoding="utf-8", newline="\r\n") as f:
        f.write(render(found, args.version))


if __name__ == "__main__":
    main()
