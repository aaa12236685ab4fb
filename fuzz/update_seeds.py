#!/usr/bin/env python3
"""Writes the seeds of fuzz_bulletin and fuzz_pe_layout into fuzz/corpus/.

usage: fuzz/update_seeds.py
"""
import os
import struct

ROOT = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(ROOT, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# The bulletin page as tools/sandbox/bulletin_service.cpp serves it (UTF-8).
def page(name="vexo", version="Ver 1.3.5", status="0",
         address="http://127.0.0.1:8080/update/files/vexo-signed.exe",
         notes="修复了若干问题</p><p>播放更流畅"):
    text = ('<html><head><meta charset="utf-8"><title>Vexo</title></head><body>'
            f"<p>名称：[{name}]</p><p>版本：[{version}]</p><p>状态：[{status}]</p>"
            f"<p>地址：[{address}]</p><p>更新内容：[{notes}</p><p style=\"color:#888\">]</p>"
            "</body></html>")
    return text.encode("utf-8")


def bulletins():
    write("fuzz_bulletin", "sandbox-page", page())
    write("fuzz_bulletin", "suspended", page(status="1"))
    write("fuzz_bulletin", "name-updater", page(name="Updata"))
    write("fuzz_bulletin", "name-device", page(name="COM1 "))
    write("fuzz_bulletin", "name-path", page(name="..\\..\\Windows\\x"))
    write("fuzz_bulletin", "name-short", page(name="VEXO~1"))
    write("fuzz_bulletin", "fields-missing", page().replace("地址：[".encode(), b"")[:200])
    write("fuzz_bulletin", "name-only", "名称：[vexo2]".encode("utf-8"))


# A PE file with no sections: DOS header, "PE\0\0", COFF header, the
# optional header with 16 data directories, then the certificate table.
def pe(plus=False, der=None, extra=b"", entry_length=None):
    magic = 0x20B if plus else 0x10B
    directories = 112 if plus else 96  # where the data directories start
    optional_size = directories + 16 * 8
    optional = bytearray(optional_size)
    struct.pack_into("<H", optional, 0, magic)
    struct.pack_into("<I", optional, directories - 4, 16)  # NumberOfRvaAndSizes
    dos = bytearray(0x40)
    dos[0:2] = b"MZ"
    struct.pack_into("<I", dos, 0x3C, 0x40)
    coff = struct.pack("<HHIIIHH", 0x8664 if plus else 0x14C, 0, 0, 0, 0, optional_size, 0x0102)
    head = bytes(dos) + b"PE\0\0" + coff
    table_at = (len(head) + optional_size + 7) // 8 * 8
    table = b""
    if der is not None:
        length = 8 + len(der) if entry_length is None else entry_length
        table = struct.pack("<IHH", length, 0x0200, 0x0002) + der
        table += b"\0" * (-len(table) % 8) + extra
        struct.pack_into("<II", optional, directories + 4 * 8, table_at, len(table))
    body = head + bytes(optional)
    return body + b"\0" * (table_at - len(body)) + table


def der(tag, content):
    n = len(content)
    if n < 0x80:
        return bytes([tag, n]) + content
    size = n.to_bytes((n.bit_length() + 7) // 8, "big")
    return bytes([tag, 0x80 | len(size)]) + size + content


def layouts():
    # ContentInfo { signedData OID, [0] { SEQUENCE { INTEGER 1 } } }: the
    # shape of a signature, no real one.
    signed_data = der(0x06, bytes([0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02]))
    signature = der(0x30, signed_data + der(0xA0, der(0x30, der(0x02, b"\x01"))))
    write("fuzz_pe_layout", "pe32-signed", pe(der=signature))
    write("fuzz_pe_layout", "pe32plus-signed", pe(plus=True, der=signature))
    write("fuzz_pe_layout", "pe32-tiny-sequence", pe(der=der(0x30, der(0x02, b"\x01"))))
    write("fuzz_pe_layout", "pe32-unsigned", pe())
    write("fuzz_pe_layout", "pe32-second-entry", pe(der=signature, extra=struct.pack("<IHH", 8, 0x0200, 2)))
    write("fuzz_pe_layout", "pe32-entry-past-table", pe(der=signature, entry_length=8 + len(signature) + 8))
    long_signature = der(0x30, signed_data + der(0xA0, der(0x04, b"\x55" * 200)))
    write("fuzz_pe_layout", "pe32plus-long-length", pe(plus=True, der=long_signature))


if __name__ == "__main__":
    bulletins()
    layouts()
