#!/usr/bin/env python3
"""Copies a time-stamped signed program with its RFC 3161 time stamp made
anew, now, by the test time-stamp authority signing with DIGEST (the
stamped imprint stays SHA-256): a stamp that must not count when DIGEST is
weak. The signature's DER is rebuilt around the new token, the certificate
table and its directory entry are sized to it, and the CheckSum set to 0.
    restamp.py KEYS IN.exe OUT.exe DIGEST"""
import hashlib
import os
import struct
import subprocess
import sys
import tempfile


def parse(der, at=0):
    """One DER element at `at`: [tag, children or bytes], and where it ends."""
    tag = der[at]
    length = der[at + 1]
    at += 2
    if length & 0x80:
        count = length & 0x7F
        length = int.from_bytes(der[at:at + count], "big")
        at += count
    end = at + length
    if tag & 0x20:
        children = []
        while at < end:
            child, at = parse(der, at)
            children.append(child)
        return [tag, children], end
    return [tag, der[at:end]], end


def encode(node):
    tag, value = node
    body = b"".join(encode(child) for child in value) if tag & 0x20 else bytes(value)
    length = len(body)
    if length < 0x80:
        head = bytes([length])
    else:
        size = length.to_bytes((length.bit_length() + 7) // 8, "big")
        head = bytes([0x80 | len(size)]) + size
    return bytes([tag]) + head + body


def new_token(keys, signature, digest, work):
    config = os.path.join(work, "tsa.cnf")
    with open(config, "w") as out:
        out.write("[tsa]\ndefault_tsa = test\n[test]\nserial = %s\nsigner_cert = %s\nsigner_key = %s\n"
                  "certs = %s\nsigner_digest = %s\ndefault_policy = 1.2.3.4.1\ndigests = sha256\n"
                  "ess_cert_id_alg = sha256\n" % (os.path.join(work, "serial"), os.path.join(keys, "tsa.pem"),
                                                  os.path.join(keys, "tsa.key"),
                                                  os.path.join(keys, "tsa-chain.pem"), digest))
    with open(os.path.join(work, "serial"), "w") as out:
        out.write("01\n")
    query, token = os.path.join(work, "q.tsq"), os.path.join(work, "token.der")
    subprocess.run(["openssl", "ts", "-query", "-sha256", "-digest", hashlib.sha256(signature).hexdigest(),
                    "-cert", "-no_nonce", "-out", query], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    subprocess.run(["openssl", "ts", "-reply", "-config", config, "-queryfile", query, "-token_out", "-out",
                    token], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return parse(open(token, "rb").read())[0]


def main():
    keys, source, target, digest = sys.argv[1:5]
    data = bytearray(open(source, "rb").read())
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    optional = pe + 24
    directories = optional + (112 if struct.unpack_from("<H", data, optional)[0] == 0x20B else 96)
    table, _ = struct.unpack_from("<II", data, directories + 4 * 8)
    length = struct.unpack_from("<I", data, table)[0]
    content_info = parse(bytes(data[table + 8:table + length]))[0]
    signed_data = content_info[1][1][1][0]
    signer_info = signed_data[1][-1][1][0]
    signature = next(value for tag, value in signer_info[1] if tag == 0x04)
    unsigned = signer_info[1][-1]
    if unsigned[0] != 0xA1:
        sys.exit("the signature of %s has no time stamp" % source)
    with tempfile.TemporaryDirectory() as work:
        unsigned[1][0][1][1][1][0] = new_token(keys, signature, digest, work)
    blob = encode(content_info)
    entry = struct.pack("<IHH", 8 + len(blob), 0x0200, 0x0002) + blob
    entry += bytes(-len(entry) % 8)
    data = data[:table] + entry
    struct.pack_into("<II", data, directories + 4 * 8, table, len(entry))
    struct.pack_into("<I", data, optional + 64, 0)
    open(target, "wb").write(data)


main()
