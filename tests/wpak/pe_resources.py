#!/usr/bin/env python3
"""Lists or extracts the resources of a Windows executable; written apart from the C++ reader so
that the tests check the builder's output with a second, independent reading.

  pe_resources.py FILE                 one line per resource: TYPE NAME LANGUAGE SIZE SHA256
  pe_resources.py FILE TYPE NAME OUT   writes that resource's data to OUT
"""
import hashlib
import struct
import sys


def read(path):
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[pe:pe + 4] == b"PE\0\0", "no PE header"
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    rsrc_rva, rsrc_size = struct.unpack_from("<II", data, directories + 2 * 8)
    table = []
    for i in range(sections):
        at = optional + optional_size + 40 * i
        vsize, va, raw_size, raw_ptr = struct.unpack_from("<IIII", data, at + 8)
        table.append((va, max(vsize, raw_size), raw_ptr))

    def offset(rva):
        for va, size, raw in table:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError("address outside every section")

    base = offset(rsrc_rva)

    def ident(field):
        if field & 0x80000000:
            at = base + (field & 0x7FFFFFFF)
            length = struct.unpack_from("<H", data, at)[0]
            return data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
        return "#%d" % field

    def entries(at):
        named, ids = struct.unpack_from("<HH", data, base + at + 12)
        for i in range(named + ids):
            yield struct.unpack_from("<II", data, base + at + 16 + 8 * i)

    out = []
    for t, tt in entries(0):
        for n, nt in entries(tt & 0x7FFFFFFF):
            for lang, dt in entries(nt & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", data, base + dt)
                at = offset(rva)
                out.append((ident(t), ident(n), lang, data[at:at + size]))
    return out


def main():
    resources = read(sys.argv[1])
    if len(sys.argv) == 2:
        for t, n, lang, blob in resources:
            print(t, n, lang, len(blob), hashlib.sha256(blob).hexdigest())
        return 0
    for t, n, lang, blob in resources:
        if t.upper() == sys.argv[2].upper() and n.upper() == sys.argv[3].upper():
            open(sys.argv[4], "wb").write(blob)
            return 0
    print("no resource %s %s" % (sys.argv[2], sys.argv[3]), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
