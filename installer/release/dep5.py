"""Licence texts from a Debian machine-readable copyright file (copyright-format 1.0)."""
import re


def _paragraphs(text):
    for block in re.split(r"\n[ \t]*\n", text):
        fields, key = {}, None
        for line in block.splitlines():
            if line[:1] in (" ", "\t") and key:
                fields[key].append(line[1:] if line.strip() != "." else "")
            elif ":" in line:
                key, value = line.split(":", 1)
                fields[key] = [value.strip()]
        if fields:
            yield fields


def licence_texts(path, wanted):
    """[(heading, text)] for each Files paragraph with a pattern `wanted` accepts: its files,
    copyright and licence, the licence text from the paragraph or its stand-alone License one."""
    with open(path, encoding="utf-8") as f:
        paragraphs = list(_paragraphs(f.read()))
    standalone = {p["License"][0]: "\n".join(p["License"][1:]) for p in paragraphs
                  if "License" in p and "Files" not in p and len(p["License"]) > 1}
    out = []
    for p in paragraphs:
        if "Files" not in p:
            continue
        files = " ".join(p["Files"]).split()
        if not any(wanted(f) for f in files):
            continue
        name = p["License"][0]
        text = "\n".join(p["License"][1:]) or "\n\n".join(
            standalone.get(part, "") for part in re.split(r" (?:and|or) ", name))
        copyright_lines = " ".join(x.strip() for x in p.get("Copyright", []) if x.strip())
        heading = f"Files: {' '.join(files)}\nCopyright: {copyright_lines}\nLicence: {name}"
        out.append((heading, text))
    return out
