"""The release folder is what it claims to be: SHA256SUMS covers every other file and verifies; the
portable zip holds the package byte for byte; the bill of materials is valid SPDX 2.3 and its
hashes and versions are those of the real files and the build's inputs; the winget manifests are
valid against Microsoft's schemas and name the built installers; one version everywhere.
  release_test.py RELEASE_DIR PACKAGE_DIR VERSION URL SCHEMAS_DIR LOADER DEPS_PREFIX SDK_DIR MAP"""
import hashlib
import json
import os
import re
import subprocess
import sys
import zipfile

import jsonschema
import pefile
import yaml

release, package, version, url, schemas, loader, deps, sdk, link_map = sys.argv[1:]
failures = []


def check(ok, message):
    if not ok:
        failures.append(message)


def digest(path, algorithm):
    with open(path, "rb") as f:
        return hashlib.new(algorithm, f.read()).hexdigest()


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


setup = f"duvrel-{version}-setup.exe"
msi = f"duvrel-{version}.msi"
zip_name = f"duvrel-{version}-portable.zip"
sbom_name = f"duvrel-{version}.spdx.json"
package_files = sorted(os.listdir(package))

# --- checksums: every other file, each hash right ------------------------------------------------
all_files = sorted(os.path.relpath(os.path.join(d, f), release) for d, _, fs in os.walk(release) for f in fs)
listed = {}
for line in read(os.path.join(release, "SHA256SUMS")).splitlines():
    m = re.fullmatch(r"([0-9a-f]{64})  (.+)", line)
    check(m, f"SHA256SUMS line not in sha256sum format: {line!r}")
    if m:
        listed[m.group(2)] = m.group(1)
check(sorted(listed) == [f for f in all_files if f != "SHA256SUMS"], f"SHA256SUMS lists {sorted(listed)}")
expected_names = {setup, msi, zip_name, sbom_name, "THIRD-PARTY-NOTICES.txt", "SHA256SUMS",
                  "winget/Duvrel.Duvrel.yaml", "winget/Duvrel.Duvrel.installer.yaml",
                  "winget/Duvrel.Duvrel.locale.en-US.yaml"}
check(set(all_files) == expected_names, f"release folder holds {all_files}")
run = subprocess.run(["sha256sum", "--check", "--strict", "SHA256SUMS"], cwd=release, capture_output=True, text=True)
check(run.returncode == 0, f"sha256sum --check: {run.stdout}{run.stderr}")

# --- the zip: the package, byte for byte, under one folder ---------------------------------------
with zipfile.ZipFile(os.path.join(release, zip_name)) as z:
    names = z.namelist()
    check(names == [f"Duvrel-{version}/{n}" for n in package_files], f"zip holds {names}")
    for n in package_files:
        with open(os.path.join(package, n), "rb") as f:
            check(z.read(f"Duvrel-{version}/{n}") == f.read(), f"zip's {n} differs from the package")
check(digest(os.path.join(release, "THIRD-PARTY-NOTICES.txt"), "sha256")
      == digest(os.path.join(package, "THIRD-PARTY-NOTICES.txt"), "sha256"), "notices beside the installers differ")

# --- the bill of materials -----------------------------------------------------------------------
sbom = json.loads(read(os.path.join(release, sbom_name)))
try:
    jsonschema.validate(sbom, json.loads(read(os.path.join(schemas, "spdx-schema", "spdx-2.3-schema.json"))))
except jsonschema.ValidationError as e:
    check(False, f"SBOM is not valid SPDX 2.3: {e.message} at {list(e.absolute_path)}")
check(sbom["spdxVersion"] == "SPDX-2.3", "spdxVersion")
files = {f["fileName"]: f for f in sbom["files"]}
check(sorted(files) == [f"./{n}" for n in package_files], f"SBOM files {sorted(files)}")
for n in package_files:
    sums = {c["algorithm"]: c["checksumValue"] for c in files.get(f"./{n}", {}).get("checksums", [])}
    for algorithm in ("SHA1", "SHA256"):
        check(sums.get(algorithm) == digest(os.path.join(package, n), algorithm.lower()),
              f"SBOM {algorithm} of {n} is not the shipped file's")
packages = {p["SPDXID"]: p for p in sbom["packages"]}
main = packages.get("SPDXRef-Package-duvrel", {})
check(main.get("versionInfo") == version, f"SBOM's duvrel version {main.get('versionInfo')}")
check(set(main.get("hasFiles", [])) == {f["SPDXID"] for f in sbom["files"]}, "duvrel package does not hold every file")


def dpkg(path, field):
    owner = subprocess.run(["dpkg-query", "-S", os.path.realpath(path)], capture_output=True, text=True,
                           check=True).stdout.split(":")[0]
    return subprocess.run(["dpkg-query", "-W", f"-f=${{{field}}}", owner], capture_output=True, text=True,
                          check=True).stdout


# Versions against the inputs themselves: the brotli the deps script recorded, the SDK's package
# version, the Debian packages that own the archives the map shows.
map_text = read(link_map)
archive = {k: next(iter(sorted(set(re.findall(rf"^(/\S*/{pattern})\(", map_text, re.M)))), None)
           for k, pattern in (("brotli", r"libbrotlidec\.a"), ("winpthreads", r"lib(?:win)?pthread\.a"),
                              ("mingw", r"libmingwex\.a"), ("gcc", r"libstdc\+\+\.a"))}
with open(os.path.join(sdk, "microsoft.web.webview2.nuspec"), encoding="utf-8") as f:
    nuget_version = re.search(r"<version>([^<]+)</version>", f.read()).group(1)
expected = {
    "SPDXRef-Package-brotli": (read(os.path.join(deps, "share/duvrel-deps/brotli/version")).strip(), "MIT"),
    "SPDXRef-Package-winpthreads": (dpkg(archive["winpthreads"], "Version"), None),
    "SPDXRef-Package-mingw-w64-runtime": (dpkg(archive["mingw"], "Version"), None),
    "SPDXRef-Package-gcc-runtime": (dpkg(archive["gcc"], "Version"),
                                    "GPL-3.0-or-later WITH GCC-exception-3.1"),
    "SPDXRef-Package-webview2-loader": (nuget_version, "LicenseRef-Microsoft-WebView2-SDK"),
}
check(all(archive.values()), f"archives missing from the map: {archive}")
for sid, (want, licence) in expected.items():
    p = packages.get(sid)
    check(p is not None, f"SBOM lacks {sid}")
    if p:
        check(p["versionInfo"] == want, f"{sid} version {p['versionInfo']}, the build used {want}")
        check(p["filesAnalyzed"] is False, f"{sid} claims analysed files")
        check(licence is None or p["licenseDeclared"] == licence, f"{sid} licence {p['licenseDeclared']}")
        check(p["supplier"].startswith("Organization: "), f"{sid} supplier {p['supplier']}")
check(packages.get("SPDXRef-Package-brotli", {}).get("downloadLocation")
      == read(os.path.join(deps, "share/duvrel-deps/brotli/source")).strip(), "brotli's download location")
check(digest(os.path.join(package, "WebView2Loader.dll"), "sha256") == digest(loader, "sha256"),
      "the shipped loader is not the SDK's")
refs = {e["licenseId"]: e["extractedText"] for e in sbom.get("hasExtractedLicensingInfos", [])}
check(refs.get("LicenseRef-Microsoft-WebView2-SDK") == read(os.path.join(sdk, "LICENSE.txt")),
      "Microsoft's licence text is not the SDK's")
ids = {"SPDXRef-DOCUMENT"} | set(packages) | set(f["SPDXID"] for f in sbom["files"])
rels = {(r["spdxElementId"], r["relationshipType"], r["relatedSpdxElement"]) for r in sbom["relationships"]}
check(all(a in ids and b in ids for a, _, b in rels), "a relationship names an unknown element")
check(("SPDXRef-DOCUMENT", "DESCRIBES", "SPDXRef-Package-duvrel") in rels, "no DESCRIBES")
for sid in ("brotli", "winpthreads", "mingw-w64-runtime", "gcc-runtime"):
    check(("SPDXRef-File-duvrel.exe", "STATIC_LINK", f"SPDXRef-Package-{sid}") in rels, f"duvrel.exe not linked to {sid}")


# --- winget ----------------------------------------------------------------------------------------
def msi_properties(path):
    out = subprocess.run(["msiinfo", "export", path, "Property"], capture_output=True, text=True, check=True).stdout
    return dict(line.split("\t", 1) for line in out.splitlines()[3:] if "\t" in line)


props = msi_properties(os.path.join(release, msi))
docs = {}
for kind, name in (("version", "Duvrel.Duvrel.yaml"), ("installer", "Duvrel.Duvrel.installer.yaml"),
                   ("defaultLocale", "Duvrel.Duvrel.locale.en-US.yaml")):
    doc = yaml.safe_load(read(os.path.join(release, "winget", name)))
    docs[kind] = doc
    schema = json.loads(read(os.path.join(schemas, "winget-schemas", f"manifest.{kind}.1.10.0.json")))
    try:
        jsonschema.validate(doc, schema)
    except jsonschema.ValidationError as e:
        check(False, f"{name} is not a valid {kind} manifest: {e.message} at {list(e.absolute_path)}")
    check(doc.get("ManifestType") == kind and doc.get("ManifestVersion") == "1.10.0", f"{name} header")
    check(doc.get("PackageIdentifier") == "Duvrel.Duvrel", f"{name} identifier")
installers = {i["InstallerType"]: i for i in docs["installer"].get("Installers", [])}
check(sorted(installers) == ["msi", "nullsoft"], f"installers {sorted(installers)}")
for kind, file_name in (("nullsoft", setup), ("msi", msi)):
    i = installers.get(kind, {})
    check(i.get("InstallerUrl") == f"{url}/{file_name}", f"{kind} address {i.get('InstallerUrl')}")
    check(i.get("InstallerSha256", "").lower() == digest(os.path.join(release, file_name), "sha256"),
          f"{kind} InstallerSha256 is not the built file's")
user = installers.get("nullsoft", {})
check(user.get("Scope") == "user" and user.get("UpgradeBehavior") == "install", "setup scope/upgrade behaviour")
check(user.get("InstallerSwitches", {}).get("Silent") == "/S", "setup silent switch")
# The setup's exit statuses for a running Duvrel, as the setup tests see them.
codes = {c.get("InstallerReturnCode"): c.get("ReturnResponse") for c in user.get("ExpectedReturnCodes") or []}
check(codes == {6: "packageInUse", 7: "fileInUse"}, f"setup ExpectedReturnCodes {codes}")
# The key the setup test sees the setup write under HKCU's Uninstall.
check(user.get("ProductCode") == "com.duvrelstudy.desktop", f"setup ProductCode {user.get('ProductCode')}")
machine = installers.get("msi", {})
check(machine.get("Scope") == "machine", "MSI scope")
check(machine.get("ProductCode") == props.get("ProductCode"), "MSI ProductCode is not the MSI's")
check([e.get("UpgradeCode") for e in machine.get("AppsAndFeaturesEntries", [])] == [props.get("UpgradeCode")],
      "MSI UpgradeCode is not the MSI's")
check({"PackageIdentifier": "Microsoft.EdgeWebView2Runtime"}
      in docs["installer"].get("Dependencies", {}).get("PackageDependencies", []), "no runtime dependency")


# --- one version ---------------------------------------------------------------------------------
def pe_versions(path):
    pe = pefile.PE(path)
    strings = {}
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    fixed = pe.VS_FIXEDFILEINFO[0]
    numbers = (fixed.ProductVersionMS >> 16, fixed.ProductVersionMS & 0xFFFF, fixed.ProductVersionLS >> 16)
    return strings.get("ProductVersion"), ".".join(map(str, numbers))


seen = {
    "duvrel.exe version block": pe_versions(os.path.join(package, "duvrel.exe"))[0],
    "duvrel.exe fixed version": pe_versions(os.path.join(package, "duvrel.exe"))[1],
    "setup version block": pe_versions(os.path.join(release, setup))[0],
    "setup fixed version": pe_versions(os.path.join(release, setup))[1],
    "MSI ProductVersion": props.get("ProductVersion"),
    "SBOM": main.get("versionInfo"),
    "notices": (re.search(r"Third-party software in Duvrel (\S+)", read(os.path.join(package, "THIRD-PARTY-NOTICES.txt")))
                or [None, None])[1],
}
seen.update({f"winget {k}": d.get("PackageVersion") for k, d in docs.items()})
seen["winget MSI DisplayVersion"] = (machine.get("AppsAndFeaturesEntries") or [{}])[0].get("DisplayVersion")
for where, v in seen.items():
    check(v == version, f"{where} says {v}, the project is {version}")

for f in failures:
    print("FAIL:", f, file=sys.stderr)
print(f"release: {len(all_files)} files; versions checked in {len(seen)} places")
sys.exit(1 if failures else 0)
