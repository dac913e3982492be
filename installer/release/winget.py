"""Writes the winget manifests (schema 1.10.0: version, installer, default locale) for the release:
the per-user setup and the per-machine MSI, with hashes of the built files and the codes Windows
records for each install, read from the installers' own sources and tables.
  winget.py --version X.Y.Z --url BASE --setup SETUP --msi MSI --nsi NSI --constants H -o DIR"""
import argparse
import hashlib
import os
import re
import subprocess

import yaml

MANIFEST_VERSION = "1.10.0"
IDENTIFIER = "Duvrel.Duvrel"
SCHEMA = "https://aka.ms/winget-manifest.{}.1.10.0.schema.json"


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest().upper()


def msi_properties(msi):
    table = subprocess.run(["msiinfo", "export", msi, "Property"], check=True, capture_output=True,
                           text=True).stdout
    return dict(line.split("\t", 1) for line in table.splitlines()[3:] if "\t" in line)


def nsi_define(nsi, name):
    with open(nsi, encoding="utf-8") as f:
        return re.search(rf'^!define {name} "([^"]+)"', f.read(), re.M).group(1)


def header_text(header, name):
    with open(header, encoding="utf-8") as f:
        return re.search(rf'{name} =\s*"([^"]+)"', f.read()).group(1)


def manifests(args):
    props = msi_properties(args.msi)
    common = {"PackageIdentifier": IDENTIFIER, "PackageVersion": args.version}
    version = {**common, "DefaultLocale": "en-US", "ManifestType": "version",
               "ManifestVersion": MANIFEST_VERSION}
    installer = {
        **common,
        "Platform": ["Windows.Desktop"],
        "MinimumOSVersion": "10.0.0.0",
        "Dependencies": {"PackageDependencies": [{"PackageIdentifier": "Microsoft.EdgeWebView2Runtime"}]},
        "Installers": [
            {"Architecture": "x64", "InstallerType": "nullsoft", "Scope": "user",
             "InstallerUrl": f"{args.url}/{os.path.basename(args.setup)}",
             "InstallerSha256": sha256(args.setup),
             "InstallerSwitches": {"Silent": "/S", "SilentWithProgress": "/S"},
             # The setup's entry under the user's Uninstall key.
             "ProductCode": nsi_define(args.nsi, "IDENTIFIER"),
             "UpgradeBehavior": "install",
             # The setup's own refusals over a running Duvrel: 6 it runs (silent without
             # /CLOSEAPP, or the user cancelled), 7 it was asked to close and still held its
             # files after 10 s. The schema has no "did not close" response; fileInUse is the
             # nearest, with the same advice (exit the application, try again).
             "ExpectedReturnCodes": [
                 {"InstallerReturnCode": int(nsi_define(args.nsi, "EXIT_RUNNING")),
                  "ReturnResponse": "packageInUse"},
                 {"InstallerReturnCode": int(nsi_define(args.nsi, "EXIT_NOT_CLOSED")),
                  "ReturnResponse": "fileInUse"}]},
            {"Architecture": "x64", "InstallerType": "msi", "Scope": "machine",
             "InstallerUrl": f"{args.url}/{os.path.basename(args.msi)}",
             "InstallerSha256": sha256(args.msi),
             "ProductCode": props["ProductCode"],
             "AppsAndFeaturesEntries": [{"DisplayVersion": props["ProductVersion"],
                                         "ProductCode": props["ProductCode"],
                                         "UpgradeCode": props["UpgradeCode"]}]},
        ],
        "ManifestType": "installer",
        "ManifestVersion": MANIFEST_VERSION,
    }
    locale = {**common, "PackageLocale": "en-US", "Publisher": "Duvrel", "PackageName": "Duvrel",
              "License": "Proprietary",
              "ShortDescription": header_text(args.constants, "kPackageDescription"),
              "ManifestType": "defaultLocale", "ManifestVersion": MANIFEST_VERSION}
    return {f"{IDENTIFIER}.yaml": ("version", version),
            f"{IDENTIFIER}.installer.yaml": ("installer", installer),
            f"{IDENTIFIER}.locale.en-US.yaml": ("defaultLocale", locale)}


def main():
    ap = argparse.ArgumentParser()
    for name in ("version", "url", "setup", "msi", "nsi", "constants"):
        ap.add_argument(f"--{name}", required=True)
    ap.add_argument("-o", required=True)
    args = ap.parse_args()
    os.makedirs(args.o, exist_ok=True)
    for name, (kind, doc) in manifests(args).items():
        with open(os.path.join(args.o, name), "w", encoding="utf-8") as f:
            f.write(f"# yaml-language-server: $schema={SCHEMA.format(kind)}\n")
            yaml.safe_dump(doc, f, sort_keys=False, allow_unicode=True, width=1000)


if __name__ == "__main__":
    main()
