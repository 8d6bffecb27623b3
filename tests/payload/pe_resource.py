#!/usr/bin/env python3
"""Writes the data of one resource of a Windows executable to standard output.

Usage: pe_resource.py FILE TYPE NAME
TYPE and NAME are resource names (compared without regard to case, as Windows does) or
numbers written as #N. The first language found is taken. Exits with 1 and a message when the
file is no PE file or holds no such resource.
"""
import struct
import sys


class Fail(Exception):
    pass


def read(fmt, data, offset):
    try:
        return struct.unpack_from(fmt, data, offset)
    except struct.error:
        raise Fail("the file ends inside its headers")


def section_mapper(data):
    if data[:2] != b"MZ":
        raise Fail("no MZ header")
    pe = read("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise Fail("no PE header")
    sections, optional_size = read("<H", data, pe + 6)[0], read("<H", data, pe + 20)[0]
    optional = pe + 24
    magic = read("<H", data, optional)[0]
    directories = optional + {0x10B: 96, 0x20B: 112}.get(magic, -1)
    if directories < optional:
        raise Fail("unknown optional header magic %#x" % magic)
    resource_rva = read("<I", data, directories + 2 * 8)[0]
    table = optional + optional_size

    def to_offset(rva):
        for i in range(sections):
            virtual_size, address, raw_size, raw_pointer = read("<IIII", data, table + 40 * i + 8)
            if address <= rva < address + max(virtual_size, raw_size):
                return raw_pointer + rva - address
        raise Fail("address %#x lies in no section" % rva)

    if resource_rva == 0:
        raise Fail("no resource section")
    return to_offset, to_offset(resource_rva)


def entries(data, base, directory):
    named, numbered = read("<HH", data, base + directory + 12)
    for i in range(named + numbered):
        name, target = read("<II", data, base + directory + 16 + 8 * i)
        if name & 0x80000000:
            at = base + (name & 0x7FFFFFFF)
            length = read("<H", data, at)[0]
            key = data[at + 2:at + 2 + 2 * length].decode("utf-16-le").upper()
        else:
            key = "#%d" % name
        yield key, target


def subdirectory(data, base, directory, key):
    found = dict(entries(data, base, directory))
    if key.upper() not in found:
        raise Fail("no resource %s among %s" % (key, ", ".join(sorted(found)) or "none"))
    target = found[key.upper()]
    if not target & 0x80000000:
        raise Fail("resource %s is no directory" % key)
    return target & 0x7FFFFFFF


def resource(data, type_name, name):
    to_offset, base = section_mapper(data)
    languages = subdirectory(data, base, subdirectory(data, base, 0, type_name), name)
    for _, target in entries(data, base, languages):
        if target & 0x80000000:
            raise Fail("a language entry is a directory")
        rva, size = read("<II", data, base + target)
        start = to_offset(rva)
        if start + size > len(data):
            raise Fail("the resource's data runs past the end of the file")
        return data[start:start + size]
    raise Fail("resource %s has no language entry" % name)


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    try:
        with open(argv[1], "rb") as f:
            data = f.read()
        sys.stdout.buffer.write(resource(data, argv[2], argv[3]))
    except (OSError, Fail) as e:
        sys.stderr.write("%s: %s\n" % (argv[1], e))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
