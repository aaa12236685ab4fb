#!/usr/bin/env python3
"""Writes a small but complete 32-bit (i386, PE32) Windows GUI program that
only returns 0: the kind of program the updater must never take for the
client. The cross compiler here makes x64 programs only.
    make-pe32.py OUT.exe"""
import struct
import sys

FILE_ALIGN, SECTION_ALIGN, IMAGE_BASE = 0x200, 0x1000, 0x400000
CODE = b"\x31\xc0\xc2\x10\x00"  # xor eax, eax; ret 16 (WinMain-style entry)


def main():
    pe_at = 0x40
    dos = bytearray(pe_at)
    dos[0:2] = b"MZ"
    struct.pack_into("<I", dos, 0x3C, pe_at)
    optional_size = 96 + 16 * 8
    headers_size = pe_at + 4 + 20 + optional_size + 40
    headers_raw = -(-headers_size // FILE_ALIGN) * FILE_ALIGN
    code_raw = -(-len(CODE) // FILE_ALIGN) * FILE_ALIGN
    # IMAGE_FILE_HEADER: i386, one section, EXECUTABLE_IMAGE | 32BIT_MACHINE | RELOCS_STRIPPED.
    file_header = struct.pack("<HHIIIHH", 0x14C, 1, 0, 0, 0, optional_size, 0x0103)
    optional = struct.pack(
        "<HBBIIIIIIIIIHHHHHHIIIIHHIIIIII",
        0x10B, 14, 0, code_raw, 0, 0, SECTION_ALIGN, SECTION_ALIGN, 2 * SECTION_ALIGN, IMAGE_BASE,
        SECTION_ALIGN, FILE_ALIGN, 6, 0, 0, 0, 6, 0, 0, 2 * SECTION_ALIGN, headers_raw, 0,
        2,  # IMAGE_SUBSYSTEM_WINDOWS_GUI
        0x8140, 0x100000, 0x1000, 0x100000, 0x1000, 0, 16)
    optional += bytes(16 * 8)
    section = struct.pack("<8sIIIIIIHHI", b".text", len(CODE), SECTION_ALIGN, code_raw, headers_raw, 0, 0, 0, 0,
                          0x60000020)
    image = bytes(dos) + b"PE\0\0" + file_header + optional + section
    image += bytes(headers_raw - len(image)) + CODE + bytes(code_raw - len(CODE))
    open(sys.argv[1], "wb").write(image)


main()
