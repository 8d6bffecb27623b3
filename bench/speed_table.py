#!/usr/bin/env python3
"""wpak beside its yardsticks, whole processes, in one run.

Each row times our command and its yardstick alternately, RUNS pairs, and reports the median
of each and the median of the pairs' speed ratios (yardstick time / our time: above 1 means
wpak is faster). Alternating keeps slow phases of a busy machine from favouring one side.
Peak memory (maximum resident set) comes from one extra run of each wpak command under
/usr/bin/time.

usage: speed_table.py WPAK CORPUS_FILE TREE WORKDIR RUNS
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

wpak, source, tree, work, runs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
size = os.path.getsize(source)
tree = os.path.abspath(tree)
tree_parent, tree_base = os.path.dirname(tree), os.path.basename(tree)


def sh(cmd):
    subprocess.run(cmd, shell=True, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def crc16(data):
    table = []
    for i in range(256):
        c = i
        for _ in range(8):
            c = (c >> 1) ^ 0xA001 if c & 1 else c >> 1
        table.append(c)
    crc = 0
    for b in data:
        crc = (crc >> 8) ^ table[(crc ^ b) & 0xFF]
    return crc


def lha_member(method, data, packed, path):
    """The raw stream as the one member of a level-0 LHA archive (header, stream, end mark)."""
    import struct
    name = os.path.basename(source).encode()
    h = method + struct.pack('<IIIBBB', len(packed), len(data), 0x2A632EEB, 0x20, 0, len(name)) + name
    h += struct.pack('<H', crc16(data))
    with open(path, 'wb') as f:
        f.write(bytes([len(h), sum(h) & 0xFF]) + h + packed + b'\0')


os.makedirs(work, exist_ok=True)
data = open(source, 'rb').read()
streams = {}
for method in ('LH5', 'LZH'):
    out = os.path.join(work, 'all.' + method.lower())
    sh(f"'{wpak}' encode -m {method} <'{source}' >'{out}'")
    back = subprocess.run(f"'{wpak}' decode -m {method} -n {size} <'{out}'", shell=True, check=True,
                          stdout=subprocess.PIPE).stdout
    if back != data:
        sys.exit(f"wpak decode -m {method} does not give {source} back")
    streams[method] = out
    lha_member(b'-lh5-' if method == 'LH5' else b'-lh1-', data, open(out, 'rb').read(),
               os.path.join(work, method.lower() + '.lzh'))
gz = os.path.join(work, 'all.gz')
sh(f"gzip -6 -c '{source}' >'{gz}'")
archive, tgz, out_w, out_t = (os.path.join(work, n) for n in ('tree.wpak', 'tree.tgz', 'out-wpak', 'out-tar'))
sh(f"'{wpak}' create '{archive}' '{tree}'")
sh(f"tar -czf '{tgz}' -C '{tree_parent}' '{tree_base}'")
lhasa = shutil.which('lhasa')


def fresh(d):
    return lambda: (shutil.rmtree(d, ignore_errors=True), os.makedirs(d))


def timed(cmd, before=None):
    if before:
        before()
    t = time.perf_counter()
    sh(cmd)
    return time.perf_counter() - t


def peak_mb(cmd, before=None):
    if before:
        before()
    r = subprocess.run(f"/usr/bin/time -f %M sh -c \"{cmd}\" 2>&1 >/dev/null | tail -1", shell=True,
                       stdout=subprocess.PIPE, text=True)
    try:
        return int(r.stdout.split()[-1]) / 1024
    except (ValueError, IndexError):
        return float('nan')


src_name = os.path.basename(source)
rows = [
    # label, our command, yardstick label, yardstick command, aim, setup before ours, setup before theirs
    (f'wpak encode -m LH5 ({src_name})', f"'{wpak}' encode -m LH5 <'{source}' >/dev/null",
     'gzip -6', f"gzip -6 -c '{source}' >/dev/null", 1.6, None, None),
    (f'wpak decode -m LH5 ({src_name})', f"'{wpak}' decode -m LH5 -n {size} <'{streams['LH5']}' >/dev/null",
     'gzip -d', f"gzip -d -c '{gz}' >/dev/null", 1.25, None, None),
    (f'wpak encode -m LZH ({src_name})', f"'{wpak}' encode -m LZH <'{source}' >/dev/null",
     'gzip -6', f"gzip -6 -c '{source}' >/dev/null", 1.2, None, None),
    (f'wpak decode -m LZH ({src_name})', f"'{wpak}' decode -m LZH -n {size} <'{streams['LZH']}' >/dev/null",
     'gzip -d', f"gzip -d -c '{gz}' >/dev/null", 0.7, None, None),
    (f'wpak create ({tree})', f"'{wpak}' create '{archive}' '{tree}'",
     'tar -czf', f"tar -czf '{tgz}' -C '{tree_parent}' '{tree_base}'", 1.5, None, None),
    ('wpak extract (that archive)', f"'{wpak}' extract -C '{out_w}' '{archive}'",
     'tar -xzf', f"tar -xzf '{tgz}' -C '{out_t}'", 1.5, fresh(out_w), fresh(out_t)),
]
if lhasa:
    rows += [
        ('wpak decode -m LH5 vs lhasa', f"'{wpak}' decode -m LH5 -n {size} <'{streams['LH5']}' >/dev/null",
         'lhasa t (-lh5-)', f"lhasa t '{os.path.join(work, 'lh5.lzh')}'", None, None, None),
        ('wpak decode -m LZH vs lhasa', f"'{wpak}' decode -m LZH -n {size} <'{streams['LZH']}' >/dev/null",
         'lhasa t (-lh1-)', f"lhasa t '{os.path.join(work, 'lzh.lzh')}'", None, None, None),
    ]

print(f"{src_name}: {size} bytes; LH5 {os.path.getsize(streams['LH5'])}, LZH {os.path.getsize(streams['LZH'])}, "
      f"gzip -6 {os.path.getsize(gz)}; tree {tree}: {sum(len(f) for _, _, f in os.walk(tree))} files, "
      f"archive {os.path.getsize(archive)} bytes, tar.gz {os.path.getsize(tgz)} bytes")
print(f"median of {runs} alternating runs; ratio = yardstick time / our time (median of the pairs)\n")
print(f"| {'Path':<44} | {'ours':>8} | {'yardstick':<24} | {'ratio':>6} | {'aim':>9} | {'peak MB':>7} |")
print(f"|{'-' * 46}|{'-' * 10}|{'-' * 26}|{'-' * 8}|{'-' * 11}|{'-' * 9}|")
for label, ours, ylabel, theirs, aim, before_ours, before_theirs in rows:
    t_ours, t_theirs = [], []
    for _ in range(runs):
        t_ours.append(timed(ours, before_ours))
        t_theirs.append(timed(theirs, before_theirs))
    ratio = statistics.median(b / a for a, b in zip(t_ours, t_theirs))
    mem_text = f"{peak_mb(ours, before_ours):7.1f}" if aim is not None else f"{'-':>7}"
    aim_text = '-' if aim is None else f"{aim:.2f} {'met' if ratio >= aim else 'no'}"
    print(f"| {label:<44} | {statistics.median(t_ours):7.3f}s | {ylabel + f' {statistics.median(t_theirs):.3f}s':<24} "
          f"| {ratio:6.2f} | {aim_text:>9} | {mem_text} |")
    sys.stdout.flush()
