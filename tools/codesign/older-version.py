#!/usr/bin/env python3
"""Copies a program with the version of its version resource lowered: the
last non-zero of its four numbers one lower (1.3.5.0 becomes 1.3.4.0), in
both the file and the product version. Signed afterwards, it stands for an
older release of the same program.
    older-version.py IN.exe OUT.exe"""
import struct
import sys

FIXED_FILE_INFO = struct.pack("<I", 0xFEEF04BD)


def lower(high, low):
    parts = [high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF]
    for i in reversed(range(4)):
        if parts[i]:
            parts[i] -= 1
            break
    else:
        sys.exit("the version is 0.0.0.0 already")
    return parts[0] << 16 | parts[1], parts[2] << 16 | parts[3]


def fixed_file_info(data):
    """The file offset of VS_FIXEDFILEINFO in the version resource (type 16,
    its first name, its first language), found through the resource
    directory: the program may carry other programs with their own."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    directories = optional + (112 if struct.unpack_from("<H", data, optional)[0] == 0x20B else 96)
    resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
    table = optional + optional_size

    def offset(rva):
        for i in range(sections):
            _, address, raw_size, raw_offset = struct.unpack_from("<IIII", data, table + i * 40 + 8)
            if address <= rva < address + raw_size:
                return raw_offset + rva - address
        sys.exit("no section holds RVA %#x" % rva)

    base = offset(resource_rva)
    directory = base
    for want in (16, None, None):
        named, ids = struct.unpack_from("<HH", data, directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, directory + 16 + i * 8)
            if want is None or name == want:
                break
        else:
            sys.exit("no version resource")
        directory = base + (target & 0x7FFFFFFF)
    at = offset(struct.unpack_from("<I", data, directory)[0]) + 40
    if data[at:at + 4] != FIXED_FILE_INFO:
        sys.exit("no VS_FIXEDFILEINFO in the version resource")
    return at


def main():
    data = bytearray(open(sys.argv[1], "rb").read())
    at = fixed_file_info(data)
    # dwSignature, dwStrucVersion, then file version MS/LS, product version MS/LS.
    for field in (at + 8, at + 16):
        high, low = struct.unpack_from("<II", data, field)
        struct.pack_into("<II", data, field, *lower(high, low))
    open(sys.argv[2], "wb").write(data)


main()
