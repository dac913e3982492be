"""Zips the package folder the same way every time: files in name order under one folder, each
stamped with SOURCE_DATE_EPOCH, fixed attributes, no extra fields.
  zip_package.py PACKAGE_DIR FOLDER_NAME OUT"""
import os
import sys
import time
import zipfile


def main():
    package, folder, out = sys.argv[1:]
    # Zip times are local calendar times with 2-second steps and no time zone: use UTC's.
    stamp = time.gmtime(max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800))[:6]
    with zipfile.ZipFile(out, "w") as z:
        for name in sorted(os.listdir(package)):
            info = zipfile.ZipInfo(f"{folder}/{name}", date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS: no Unix owner or mode bits
            info.external_attr = 0x20  # FILE_ATTRIBUTE_ARCHIVE
            with open(os.path.join(package, name), "rb") as f:
                z.writestr(info, f.read(), compresslevel=9)


if __name__ == "__main__":
    main()
