#!/usr/bin/python3
"""The executable's manifest binds common controls version 6 (the task dialog needs it).

Wine shows the dialog either way, so the binding is checked in the file itself.
    exe_manifest_test.py PROGRAM.exe
"""
import sys
import xml.etree.ElementTree as ET

import pefile

RT_MANIFEST = 24
ASM = "{urn:schemas-microsoft-com:asm.v1}"


def manifests(path):
    pe = pefile.PE(path)
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != RT_MANIFEST:
            continue
        for name in kind.directory.entries:
            for lang in name.directory.entries:
                data = lang.data.struct
                yield name.id, pe.get_data(data.OffsetToData, data.Size)


def binds_common_controls_v6(xml_bytes):
    root = ET.fromstring(xml_bytes)
    for dependent in root.iter(ASM + "dependentAssembly"):
        for identity in dependent.findall(ASM + "assemblyIdentity"):
            a = identity.attrib
            if (a.get("name") == "Microsoft.Windows.Common-Controls"
                    and a.get("version") == "6.0.0.0"
                    and a.get("publicKeyToken", "").lower() == "6595b64144ccf1df"
                    and a.get("type") == "win32"
                    and a.get("processorArchitecture", "*").lower() in ("*", "amd64")):
                return True
    return False


def main():
    found = list(manifests(sys.argv[1]))
    if not found:
        print("FAIL: no manifest resource in", sys.argv[1])
        return 1
    # Resource 1 is the one Windows applies to a process's executable.
    for resource_id, xml_bytes in found:
        if resource_id == 1 and binds_common_controls_v6(xml_bytes):
            print("ok: manifest 1 depends on Microsoft.Windows.Common-Controls 6.0.0.0")
            return 0
    print("FAIL: no dependency on common controls 6.0.0.0 in manifest resource 1:")
    for resource_id, xml_bytes in found:
        print(resource_id, xml_bytes.decode("utf-8", "replace"))
    return 1


if __name__ == "__main__":
    sys.exit(main())
