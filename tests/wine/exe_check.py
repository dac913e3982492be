#!/usr/bin/python3
"""Checks the built program file: header settings, debug record, the DLLs it imports, and every
resource byte that matters (icon images and group, version block, application manifest); with a
strip tool, also that the stripped program stays within 1 MiB.
    exe_check.py duvrel.exe [x86_64-w64-mingw32-strip]
Prints one line per failed check and exits 1 if any failed.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile

import pefile

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
LANG_EN_US = 1033
ICON_SIZES = (16, 24, 32, 48, 64, 256)
MANIFEST = (
    b' <assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">  <dependency>'
    b'  <dependentAssembly>  <assemblyIdentity  type="win32"  name="Microsoft.Windows.Common-Controls"'
    b'  version="6.0.0.0"  processorArchitecture="*"  publicKeyToken="6595b64144ccf1df"  language="*"'
    b'  />  </dependentAssembly>  </dependency>  </assembly> ')
MAX_STRIPPED_SIZE = 1 << 20
# Only the web view and the missing-runtime dialog use these, and they look them up when first
# used: imported, they would be loaded and initialised (class registrations and all) before the
# window could appear.
LATE_DLLS = {"comctl32.dll", "shell32.dll"}
VERSION_STRINGS = [("CompanyName", "Duvrel"), ("FileDescription", "Duvrel"), ("FileVersion", "1.0.0"),
                   ("LegalCopyright", "Duvrel"), ("ProductName", "Duvrel"), ("ProductVersion", "1.0.0")]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def resources(pe):
    """{(type, id): [(language, bytes)]}"""
    found = {}
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for name in kind.directory.entries:
            for lang in name.directory.entries:
                data = lang.data.struct
                found.setdefault((kind.id, name.id), []).append(
                    (lang.id, pe.get_data(data.OffsetToData, data.Size)))
    return found


def check_header(pe):
    fh, oh = pe.FILE_HEADER, pe.OPTIONAL_HEADER
    check(fh.Machine == 0x8664, f"machine {fh.Machine:#x}, not x86-64")
    check(oh.Magic == 0x20B, "not a PE32+ image")
    check(oh.Subsystem == 2, f"subsystem {oh.Subsystem}, not Windows GUI (2)")
    check((oh.MajorSubsystemVersion, oh.MinorSubsystemVersion) == (6, 0),
          f"subsystem version {oh.MajorSubsystemVersion}.{oh.MinorSubsystemVersion}, not 6.0")
    for flag, name in ((0x0020, "high-entropy ASLR"), (0x0040, "dynamic base"), (0x0100, "NX compatible"),
                       (0x8000, "terminal-server aware")):
        check(oh.DllCharacteristics & flag, f"DLL characteristics lack {name}")
    check(oh.SizeOfStackReserve == 1 << 20, f"stack reserve {oh.SizeOfStackReserve}")
    check(oh.SizeOfStackCommit == 4096, f"stack commit {oh.SizeOfStackCommit}")
    check(oh.SizeOfHeapReserve == 1 << 20, f"heap reserve {oh.SizeOfHeapReserve}")
    codeview = [d for d in getattr(pe, "DIRECTORY_ENTRY_DEBUG", []) if d.struct.Type == 2]
    if check(len(codeview) == 1, f"{len(codeview)} CodeView records, not 1"):
        entry = codeview[0].entry
        check(entry is not None and entry.CvSignature == b"RSDS", "CodeView record is not RSDS")
        if entry is not None:
            name = entry.PdbFileName.rstrip(b"\0")
            check(name == b"duvrel.pdb", f"CodeView names {name!r}, not duvrel.pdb")


def check_imports(pe):
    imported = {entry.dll.decode().lower() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])}
    check("user32.dll" in imported, f"imports {sorted(imported)}: no user32.dll, so not read")
    early = sorted(imported & LATE_DLLS)
    check(not early, f"imports {early}, which only the web view and the dialog need")


def png_header(blob):
    """(width, height, bit depth, colour type, interlace) from a PNG's IHDR."""
    if blob[:8] != b"\x89PNG\r\n\x1a\n" or blob[12:16] != b"IHDR":
        return None
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", blob[16:29])
    return width, height, depth, colour, interlace


def check_icons(found):
    for icon_id, size in enumerate(ICON_SIZES, start=1):
        entries = found.get((RT_ICON, icon_id), [])
        if not check(len(entries) == 1, f"RT_ICON {icon_id}: {len(entries)} entries"):
            continue
        lang, blob = entries[0]
        check(lang == LANG_EN_US, f"RT_ICON {icon_id}: language {lang}")
        check(png_header(blob) == (size, size, 8, 6, 0),
              f"RT_ICON {icon_id}: {png_header(blob)}, not a {size}x{size} 8-bit RGBA non-interlaced PNG")
    group = found.get((RT_GROUP_ICON, 32512), [])
    if not check(len(group) == 1, "no single RT_GROUP_ICON 32512"):
        return
    lang, blob = group[0]
    check(lang == LANG_EN_US, f"RT_GROUP_ICON language {lang}")
    check(blob[:6] == struct.pack("<HHH", 0, 1, 6), f"group header {blob[:6].hex()}")
    check(len(blob) == 6 + 14 * 6, f"group is {len(blob)} bytes")
    for i, size in enumerate(ICON_SIZES):
        w, h, colours, reserved, planes, bits, length, icon_id = struct.unpack_from("<BBBBHHIH", blob, 6 + 14 * i)
        side = 0 if size == 256 else size
        image = found.get((RT_ICON, i + 1), [(0, b"")])[0][1]
        check((w, h, colours, reserved, planes, bits, length, icon_id) ==
              (side, side, 0, 0, 1, 32, len(image), i + 1),
              f"group entry {i}: {(w, h, colours, reserved, planes, bits, length, icon_id)}")


def read_block(blob, offset):
    """One version-resource block: (length, value length, type, key, value offset, children)."""
    length, value_length, kind = struct.unpack_from("<HHH", blob, offset)
    end = blob.index(b"\0\0", offset + 6)
    while (end - offset - 6) % 2:
        end = blob.index(b"\0\0", end + 1)
    key = blob[offset + 6:end].decode("utf-16-le")
    value_at = (end + 2 + 3) & ~3
    return length, value_length, kind, key, value_at


def children(blob, start, end):
    offset = (start + 3) & ~3
    while offset < end:
        length = struct.unpack_from("<H", blob, offset)[0]
        if length == 0:
            break
        yield offset
        offset = (offset + length + 3) & ~3


def check_version(found):
    entries = found.get((RT_VERSION, 1), [])
    if not check(len(entries) == 1, "no single RT_VERSION 1"):
        return
    lang, blob = entries[0]
    check(lang == LANG_EN_US, f"RT_VERSION language {lang}")
    length, value_length, _, key, value_at = read_block(blob, 0)
    check(key == "VS_VERSION_INFO" and value_length == 52 and length == len(blob), "VS_VERSIONINFO header")
    fixed = struct.unpack_from("<13I", blob, value_at)
    check(fixed == (0xFEEF04BD, 0x00010000, 0x00010000, 0, 0x00010000, 0, 0x3F, 0, 0x00040004, 1, 0, 0, 0),
          f"VS_FIXEDFILEINFO {[hex(v) for v in fixed]}")
    blocks = {}
    for child in children(blob, value_at + value_length, length):
        child_length, _, _, child_key, child_value = read_block(blob, child)
        blocks[child_key] = (child, child_length, child_value)
    check(list(blocks) == ["StringFileInfo", "VarFileInfo"], f"version blocks {list(blocks)}")
    if "StringFileInfo" in blocks:
        at, size, inner = blocks["StringFileInfo"]
        tables = list(children(blob, inner, at + size))
        check(len(tables) == 1, f"{len(tables)} string tables")
        table_length, _, _, table_key, strings_at = read_block(blob, tables[0])
        check(table_key == "000004b0", f"string table {table_key}")
        strings = []
        for s in children(blob, strings_at, tables[0] + table_length):
            _, chars, kind, name, value_at_s = read_block(blob, s)
            text = blob[value_at_s:value_at_s + 2 * chars].decode("utf-16-le").rstrip("\0")
            check(kind == 1, f"string {name} is not text")
            strings.append((name, text))
        check(strings == VERSION_STRINGS, f"version strings {strings}")
    if "VarFileInfo" in blocks:
        at, size, inner = blocks["VarFileInfo"]
        variables = list(children(blob, inner, at + size))
        if check(len(variables) == 1, f"{len(variables)} VarFileInfo entries"):
            _, var_length, _, var_key, var_at = read_block(blob, variables[0])
            check(var_key == "Translation" and blob[var_at:var_at + var_length] == struct.pack("<HH", 0, 0x04B0),
                  f"translation {var_key} {blob[var_at:var_at + var_length].hex()}")


def main():
    pe = pefile.PE(sys.argv[1])
    check_header(pe)
    check_imports(pe)
    found = resources(pe)
    kinds = sorted({kind for kind, _ in found})
    check(kinds == [RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST], f"resource types {kinds}")
    check(all(lang == LANG_EN_US for entries in found.values() for lang, _ in entries), "a resource not in 1033")
    check_icons(found)
    check_version(found)
    manifest = found.get((RT_MANIFEST, 1), [])
    if check(len(manifest) == 1, "no single RT_MANIFEST 1"):
        blob = manifest[0][1]
        check(len(blob) == 334, f"manifest is {len(blob)} bytes")
        check(blob == MANIFEST, f"manifest text {blob!r}")
    if len(sys.argv) > 2:
        with tempfile.TemporaryDirectory() as folder:
            copy = os.path.join(folder, "stripped.exe")
            shutil.copy(sys.argv[1], copy)
            subprocess.run([sys.argv[2], copy], check=True)
            size = os.path.getsize(copy)
        print(f"stripped size: {size} bytes (unstripped {os.path.getsize(sys.argv[1])})")
        check(size <= MAX_STRIPPED_SIZE, f"stripped program is {size} bytes, over {MAX_STRIPPED_SIZE}")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{sys.argv[1]}: {'ok' if not failures else f'{len(failures)} failed checks'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
