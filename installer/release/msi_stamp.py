"""Gives an MSI written by wixl a package code derived from what it installs, in place.

wixl draws the package code (the summary information's revision number) at random on every run
and ignores <Package Id>. Windows Installer requires a new package code whenever the package's
content changes, so it is made from a hash of the version, the .wxs (and the dialog tables added
after wixl) and every packaged file: the
same inputs give the same MSI, and any change gives a new code. The summary's dates must already
be SOURCE_DATE_EPOCH (wixl run under faketime); that is checked here.
  msi_stamp.py MSI VERSION PACKAGE_DIR WXS [SOURCE...]"""
import hashlib
import os
import struct
import sys
import uuid

import olefile

SUMMARY = "\x05SummaryInformation"
PID_REVNUMBER, PID_CREATE_DTM, PID_LASTSAVE_DTM = 9, 12, 13
VT_LPSTR, VT_FILETIME = 30, 64
# Derived codes live in a namespace of their own, so they meet no other GUID.
NAMESPACE = uuid.UUID("6f1d3c52-8e0b-4d57-9a42-2b7c0e5d9f18")


def package_code(version, package_dir, sources):
    h = hashlib.sha256(version.encode())
    for source in sources:
        with open(source, "rb") as f:
            h.update(f.read())
    for name in sorted(os.listdir(package_dir)):
        with open(os.path.join(package_dir, name), "rb") as f:
            h.update(name.encode() + b"\0" + hashlib.sha256(f.read()).digest())
    return "{%s}" % str(uuid.uuid5(NAMESPACE, h.hexdigest())).upper()


def properties(data):
    """{pid: (type, value offset)} of the property set's first section."""
    (section_offset,) = struct.unpack_from("<I", data, 28 + 16)
    _, count = struct.unpack_from("<II", data, section_offset)
    found = {}
    for i in range(count):
        pid, offset = struct.unpack_from("<II", data, section_offset + 8 + 8 * i)
        (vt,) = struct.unpack_from("<I", data, section_offset + offset)
        found[pid] = (vt, section_offset + offset + 4)
    return found


def filetime_to_epoch(ft):
    return ft // 10_000_000 - 11_644_473_600


def main():
    msi, version, package_dir, *sources = sys.argv[1:]
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    ole = olefile.OleFileIO(msi, write_mode=True)
    data = bytearray(ole.openstream(SUMMARY).read())
    props = properties(data)
    for pid in (PID_CREATE_DTM, PID_LASTSAVE_DTM):
        if pid in props:
            vt, at = props[pid]
            (ft,) = struct.unpack_from("<Q", data, at)
            if vt == VT_FILETIME and filetime_to_epoch(ft) != epoch:
                sys.exit(f"msi_stamp: summary date {filetime_to_epoch(ft)} is not SOURCE_DATE_EPOCH {epoch}")
    vt, at = props[PID_REVNUMBER]
    (length,) = struct.unpack_from("<I", data, at)
    code = package_code(version, package_dir, sources).encode() + b"\0"
    if vt != VT_LPSTR or length != len(code):
        sys.exit(f"msi_stamp: unexpected package code field (type {vt}, {length} bytes)")
    data[at + 4:at + 4 + length] = code
    ole.write_stream(SUMMARY, bytes(data))
    ole.close()


if __name__ == "__main__":
    main()
