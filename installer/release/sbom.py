"""Writes the bill of materials of the package as SPDX 2.3 JSON: every shipped file with its SHA-1
and SHA-256, the components inside duvrel.exe (as its link map shows them) and Microsoft's loader
beside it, each with the version the build found, supplier, licence and where it came from.
  sbom.py --package DIR --version X.Y.Z --url BASE --map MAP --own DIR --deps PREFIX --sdk DIR -o OUT"""
import argparse
import hashlib
import json
import os
import time

import components

WEBVIEW2_LICENCE_REF = "LicenseRef-Microsoft-WebView2-SDK"


def spdx_id(kind, name):
    return f"SPDXRef-{kind}-" + "".join(ch if ch.isalnum() or ch in ".-" else "-" for ch in name)


def file_entry(package, name):
    with open(os.path.join(package, name), "rb") as f:
        data = f.read()
    licence = WEBVIEW2_LICENCE_REF if name.startswith("WebView2Loader") else "NOASSERTION"
    return {
        "fileName": f"./{name}",
        "SPDXID": spdx_id("File", name),
        "checksums": [{"algorithm": "SHA1", "checksumValue": hashlib.sha1(data).hexdigest()},
                      {"algorithm": "SHA256", "checksumValue": hashlib.sha256(data).hexdigest()}],
        "licenseConcluded": licence,
        "copyrightText": "NOASSERTION",
    }


def component_entry(c):
    entry = {
        "name": c.name,
        "SPDXID": spdx_id("Package", c.key),
        "versionInfo": c.version,
        "supplier": c.supplier,
        "downloadLocation": c.download,
        "filesAnalyzed": False,
        "licenseConcluded": "NOASSERTION",
        "licenseDeclared": c.licence,
        "copyrightText": "NOASSERTION",
    }
    if c.homepage:
        entry["homepage"] = c.homepage
    if c.purl:
        entry["externalRefs"] = [{"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",
                                  "referenceLocator": c.purl}]
    if c.inputs:
        # File names only: the folders are this machine's.
        names = sorted({os.path.basename(p) for p in c.inputs})
        entry["sourceInfo"] = "linked into duvrel.exe from " + ", ".join(names)
    return entry


def build(package, version, url, found, licence_text, epoch):
    names = sorted(os.listdir(package))
    files = [file_entry(package, n) for n in names]
    # SPDX's verification code: SHA-1 over the sorted SHA-1s of the package's files.
    sha1s = sorted(f["checksums"][0]["checksumValue"] for f in files)
    verification = hashlib.sha1("".join(sha1s).encode()).hexdigest()
    main_id = spdx_id("Package", "duvrel")
    main = {
        "name": "duvrel",
        "SPDXID": main_id,
        "versionInfo": version,
        "supplier": "Organization: Duvrel",
        "downloadLocation": f"{url}/duvrel-{version}-portable.zip",
        "filesAnalyzed": True,
        "packageVerificationCode": {"packageVerificationCodeValue": verification},
        "licenseConcluded": "NOASSERTION",
        "licenseDeclared": "NOASSERTION",
        "licenseInfoFromFiles": ["NOASSERTION"],
        "copyrightText": "NOASSERTION",
        "hasFiles": [f["SPDXID"] for f in files],
    }
    exe_id = spdx_id("File", "duvrel.exe")
    relationships = [{"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES",
                      "relatedSpdxElement": main_id}]
    relationships += [{"spdxElementId": main_id, "relationshipType": "CONTAINS", "relatedSpdxElement": f["SPDXID"]}
                      for f in files]
    for c in found:
        cid = spdx_id("Package", c.key)
        if c.inputs:
            relationships.append({"spdxElementId": exe_id, "relationshipType": "STATIC_LINK",
                                  "relatedSpdxElement": cid})
        else:  # Microsoft's loader: its own file, loaded at run time
            relationships.append({"spdxElementId": cid, "relationshipType": "CONTAINS",
                                  "relatedSpdxElement": spdx_id("File", "WebView2Loader.dll")})
            relationships.append({"spdxElementId": exe_id, "relationshipType": "DYNAMIC_LINK",
                                  "relatedSpdxElement": cid})
    extracted = [{"licenseId": WEBVIEW2_LICENCE_REF, "name": "Microsoft WebView2 SDK licence",
                  "extractedText": licence_text}]
    for c in found:  # the other references a component's licence makes: its collected texts
        for ref in sorted({w for w in c.licence.split() if w.startswith("LicenseRef-")} - {WEBVIEW2_LICENCE_REF}):
            extracted.append({"licenseId": ref, "name": f"Licences of {c.name}",
                              "extractedText": "\n\n".join(f"{h}\n\n{t}".rstrip() for h, t in c.texts)})
    content = hashlib.sha256("".join(f["checksums"][1]["checksumValue"] for f in files).encode()).hexdigest()
    return {
        "spdxVersion": "SPDX-2.3",
        "dataLicense": "CC0-1.0",
        "SPDXID": "SPDXRef-DOCUMENT",
        "name": f"duvrel-{version}",
        "documentNamespace": f"{url}/spdx/duvrel-{version}-{content[:16]}",
        "creationInfo": {"created": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(epoch)),
                         "creators": ["Organization: Duvrel", "Tool: duvrel-release-sbom"]},
        "packages": [main] + [component_entry(c) for c in found],
        "files": files,
        "hasExtractedLicensingInfos": extracted,
        "relationships": relationships,
    }


def main():
    ap = argparse.ArgumentParser()
    for name in ("package", "version", "url", "map", "deps", "sdk"):
        ap.add_argument(f"--{name}", required=True)
    ap.add_argument("--own", action="append", default=[])
    ap.add_argument("-o", required=True)
    args = ap.parse_args()
    found = components.resolve_from_args(args, "sbom")
    doc = build(args.package, args.version, args.url, found, components.webview2_licence_text(args.sdk),
                int(os.environ["SOURCE_DATE_EPOCH"]))
    with open(args.o, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=2, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
