#!/usr/bin/env python3
"""Makes the seed corpus of fuzz_cost from an archive holding every
constraint kind and solutions (tests/data/every_kind.xml): the archive
itself, and for each label of an element holding a number, one copy per
extreme value with that label's elements set to it (0, 1, 65535, 65536,
10^8, 2^31 - 1, 2^31, a negative and a fractional number).

    fuzz/make_cost_seeds.py OUT_DIR [ARCHIVE]
"""
import os
import re
import sys

VALUES = ["0", "1", "65535", "65536", "100000000", "2147483647",
          "2147483648", "-1", "1.5"]
NUMBER = re.compile(r"<([A-Za-z]+)>(-?[0-9.]+)</\1>")


def main():
    out = sys.argv[1]
    src = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        os.path.dirname(__file__), "..", "tests", "data", "every_kind.xml")
    text = open(src).read()
    os.makedirs(out, exist_ok=True)
    open(os.path.join(out, "every_kind.xml"), "w").write(text)
    labels = sorted({m.group(1) for m in NUMBER.finditer(text)})
    for label in labels:
        for value in VALUES:
            seed = re.sub(r"<%s>-?[0-9.]+</%s>" % (label, label),
                          "<%s>%s</%s>" % (label, value, label), text)
            name = "%s_%s.xml" % (label, value.replace("-", "minus")
                                  .replace(".", "_"))
            open(os.path.join(out, name), "w").write(seed)


if __name__ == "__main__":
    main()
