#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
#
# Makes tests/fixtures/books/pride-and-prejudice-1-24.txt, the clean book the
# checks' planted-fault test works on: the first 24 chapters of Pride and
# Prejudice (public domain), taken from Debian's r-cran-janeaustenr package.
# The package keeps the novels as R data; a small reader of R's serialised
# vectors (no R needed) takes the text out. Run from anywhere; needs apt-get
# (the package is downloaded, not installed) and python3.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/tests/fixtures/books/pride-and-prejudice-1-24.txt"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get download r-cran-janeaustenr >/dev/null
dpkg-deb -x r-cran-janeaustenr_*.deb pkg
python3 - pkg/usr/lib/R/site-library/janeaustenr/data/Rdata prideprejudice >book.txt <<'PY'
import gzip, struct, sys, zlib, bz2, lzma

def unchunk(b):
    # A lazy-load chunk: 4-byte length, then zlib (or a type byte and
    # bzip2/xz/none).
    kind = b[4:5]
    if kind == b'2': return bz2.decompress(b[5:])
    if kind == b'Z': return lzma.decompress(b[5:])
    if kind == b'0': return b[5:]
    return zlib.decompress(b[4:])

class Reader:
    def __init__(self, b): self.b, self.p, self.refs = b, 0, []
    def int(self):
        v = struct.unpack('>i', self.b[self.p:self.p + 4])[0]; self.p += 4; return v
    def header(self):
        assert self.b[:2] == b'X\n'; self.p = 2
        version = self.int(); self.int(); self.int()
        if version == 3: n = self.int(); self.p += n
    def obj(self):
        flags = self.int(); t = flags & 0xFF
        has_attr, has_tag = flags & (1 << 9), flags & (1 << 10)
        if t in (254, 242): return None
        if t == 255: return self.refs[(flags >> 8) - 1]
        if t == 1: x = self.obj(); self.refs.append(x); return x
        if t == 9:
            n = self.int()
            if n == -1: return None
            v = self.b[self.p:self.p + n]; self.p += n; return v.decode('utf-8', 'replace')
        if t == 2:
            if has_attr: self.obj()
            tag = self.obj() if has_tag else None
            car = self.obj(); cdr = self.obj()
            return [(tag, car)] + (cdr or [])
        if t in (16, 19, 13, 14, 10):
            n = self.int()
            if t in (16, 19): v = [self.obj() for _ in range(n)]
            elif t == 14: v = list(struct.unpack('>%dd' % n, self.b[self.p:self.p + 8 * n])); self.p += 8 * n
            else: v = list(struct.unpack('>%di' % n, self.b[self.p:self.p + 4 * n])); self.p += 4 * n
            attrs = self.obj() if has_attr else None
            for tag, val in attrs or []:
                if tag == 'names': return dict(zip(val, v))
            return v
        raise SystemExit('unexpected R type %d' % t)

base, name = sys.argv[1], sys.argv[2]
r = Reader(gzip.decompress(open(base + '.rdx', 'rb').read())); r.header()
offset, length = r.obj()['variables'][name]
rdb = open(base + '.rdb', 'rb').read()
r = Reader(unchunk(rdb[int(offset):int(offset) + int(length)])); r.header()
sys.stdout.write('\n'.join(x or '' for x in r.obj()) + '\n')
PY
# Up to the heading of chapter 25.
awk '/^Chapter 25$/ {exit} {print}' book.txt >"$out"
wc -c "$out"
