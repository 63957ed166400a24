#!/usr/bin/env python3
"""Generate src/core/unicode_tables.cpp from the Unicode Character Database.

Reads UnicodeData.txt, SpecialCasing.txt, PropList.txt and
DerivedCoreProperties.txt (Debian's unicode-data package installs them in
/usr/share/unicode) and writes sorted range tables for White_Space,
Alphabetic and Numeric (general category Nd, Nl or No), and the full
lower-case mapping.

Usage: python3 tools/gen_unicode_tables.py [--ucd DIR] [--output FILE] [--check]
"""

import argparse
import os
import re
import sys

REPO_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_UCD = "/usr/share/unicode"
DEFAULT_OUTPUT = os.path.join(REPO_ROOT, "src", "core", "unicode_tables.cpp")
INPUT_FILES = ["UnicodeData.txt", "SpecialCasing.txt", "PropList.txt", "DerivedCoreProperties.txt"]
NUMERIC_CATEGORIES = {"Nd", "Nl", "No"}
MAX_LOWER_LENGTH = 3
LINE_WIDTH = 110


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return f.read().splitlines()


def data_fields(line):
    """Fields of a semicolon-separated UCD line without its comment, or None for blank lines."""
    line = line.split("#", 1)[0].strip()
    if not line:
        return None
    return [field.strip() for field in line.split(";")]


def parse_code_points(text):
    return [int(part, 16) for part in text.split()]


def file_version(path):
    """The version from a header like '# PropList-15.0.0.txt', if the file has one."""
    lines = read_lines(path)
    if lines:
        match = re.match(r"#\s*\S+-(\d+\.\d+\.\d+)\.txt", lines[0])
        if match:
            return match.group(1)
    return None


def ucd_version(ucd_dir):
    readme = os.path.join(ucd_dir, "ReadMe.txt")
    if os.path.exists(readme):
        for line in read_lines(readme):
            match = re.search(r"Version (\d+\.\d+\.\d+)", line)
            if match:
                return match.group(1)
    for name in INPUT_FILES:
        path = os.path.join(ucd_dir, name)
        version = file_version(path) if os.path.exists(path) else None
        if version:
            return version
    return None


def parse_unicode_data(path):
    """Returns (numeric code points, simple lower-case map)."""
    numeric = set()
    lower = {}
    range_start = None
    for line in read_lines(path):
        fields = line.split(";")
        if len(fields) < 15:
            continue
        cp = int(fields[0], 16)
        name, category, simple_lower = fields[1], fields[2], fields[13]
        # Large blocks (CJK, Hangul, private use) are given as a First/Last pair of lines.
        if name.endswith(", First>"):
            range_start = cp
            continue
        first = cp
        if name.endswith(", Last>"):
            if range_start is None:
                raise ValueError(f"{path}: range end {cp:04X} without a start")
            first, range_start = range_start, None
        if category in NUMERIC_CATEGORIES:
            numeric.update(range(first, cp + 1))
        if simple_lower:
            if first != cp:
                raise ValueError(f"{path}: lower-case mapping on range {first:04X}..{cp:04X}")
            lower[cp] = [int(simple_lower, 16)]
    return numeric, lower


def apply_special_casing(path, lower):
    """Unconditional full lower-case mappings override the simple ones."""
    for line in read_lines(path):
        fields = data_fields(line)
        if fields is None:
            continue
        # code; lower; title; upper; [conditions;] — a trailing ';' leaves an empty last field.
        conditions = fields[4] if len(fields) > 4 else ""
        if conditions:
            continue
        cp = int(fields[0], 16)
        mapping = parse_code_points(fields[1])
        if not 1 <= len(mapping) <= MAX_LOWER_LENGTH:
            raise ValueError(f"{path}: lower-case mapping of {cp:04X} has {len(mapping)} code points")
        if mapping == [cp]:
            lower.pop(cp, None)
        else:
            lower[cp] = mapping


def parse_property(path, wanted):
    points = set()
    for line in read_lines(path):
        fields = data_fields(line)
        if fields is None or len(fields) < 2 or fields[1] != wanted:
            continue
        bounds = fields[0].split("..")
        first = int(bounds[0], 16)
        last = int(bounds[-1], 16)
        points.update(range(first, last + 1))
    if not points:
        raise ValueError(f"{path}: no code point has {wanted}")
    return points


def to_ranges(points):
    ranges = []
    for cp in sorted(points):
        if ranges and ranges[-1][1] + 1 == cp:
            ranges[-1][1] = cp
        else:
            ranges.append([cp, cp])
    return ranges


def to_lower_runs(single):
    """Packs {cp: mapped} into runs (first, last, stride, delta): every stride-th code point
    from first to last maps to itself plus delta. Case pairs sit next to each other or
    alternate, so a stride of 1 or 2 covers nearly all of them."""
    runs = []
    for cp in sorted(single):
        delta = single[cp] - cp
        if runs:
            run = runs[-1]
            step = cp - run[1]
            if run[3] == delta and (step == run[2] or (run[0] == run[1] and step in (1, 2))):
                run[1] = cp
                run[2] = step
                continue
        runs.append([cp, cp, 1, delta])
    return runs


def expand_runs(runs):
    return {cp: cp + delta for first, last, stride, delta in runs for cp in range(first, last + 1, stride)}


def hex_cp(cp):
    return f"0x{cp:04X}"


def wrap_items(items, indent="    "):
    lines = []
    current = indent
    for item in items:
        piece = item + ","
        if current != indent and len(current) + 1 + len(piece) > LINE_WIDTH:
            lines.append(current)
            current = indent
        current += ("" if current == indent else " ") + piece
    if current != indent:
        lines.append(current)
    return lines


def emit_ranges(name, ranges):
    items = [f"{{{hex_cp(first)}, {hex_cp(last)}}}" for first, last in ranges]
    lines = [f"constexpr CodeRange {name}_data[] = {{"]
    lines += wrap_items(items)
    lines.append("};")
    lines.append(f"const std::span<const CodeRange> {name}{{{name}_data}};")
    return lines


def generate(ucd_dir):
    paths = {name: os.path.join(ucd_dir, name) for name in INPUT_FILES}
    numeric, lower = parse_unicode_data(paths["UnicodeData.txt"])
    apply_special_casing(paths["SpecialCasing.txt"], lower)
    white_space = parse_property(paths["PropList.txt"], "White_Space")
    alphabetic = parse_property(paths["DerivedCoreProperties.txt"], "Alphabetic")

    single = {cp: m[0] for cp, m in lower.items() if len(m) == 1}
    multi = {cp: m for cp, m in lower.items() if len(m) > 1}
    runs = to_lower_runs(single)
    if expand_runs(runs) != single:
        raise AssertionError("lower-case runs do not reproduce the mapping")

    version = ucd_version(ucd_dir)
    file_versions = []
    for name in INPUT_FILES:
        v = file_version(paths[name])
        file_versions.append(f"{name} ({v})" if v else name)

    out = [
        "// Generated by tools/gen_unicode_tables.py; do not edit.",
        f"// Source: Unicode Character Database{' ' + version if version else ''}:",
        f"//   {', '.join(file_versions)}.",
        "// Regenerate: python3 tools/gen_unicode_tables.py --ucd /usr/share/unicode",
        "",
        '#include "core/unicode_tables.h"',
        "",
        "namespace pimbel::core::unicode {",
        "",
        "// clang-format off",
        "",
        "// White_Space (PropList.txt).",
    ]
    out += emit_ranges("white_space_ranges", to_ranges(white_space))
    out += ["", "// Alphabetic (DerivedCoreProperties.txt)."]
    out += emit_ranges("alphabetic_ranges", to_ranges(alphabetic))
    out += ["", "// General category Nd, Nl or No (UnicodeData.txt)."]
    out += emit_ranges("numeric_ranges", to_ranges(numeric))

    out += ["", "// Lower-case mappings to one code point: {first, last, stride, delta}."]
    out.append("constexpr LowerRun lower_runs_data[] = {")
    out += wrap_items(f"{{{hex_cp(a)}, {hex_cp(b)}, {s}, {d}}}" for a, b, s, d in runs)
    out.append("};")
    out.append("const std::span<const LowerRun> lower_runs{lower_runs_data};")

    out += ["", "// Lower-case mappings to several code points (SpecialCasing.txt)."]
    out.append("constexpr LowerFull lower_full_data[] = {")
    full_items = []
    for cp in sorted(multi):
        mapped = ", ".join(hex_cp(m) for m in multi[cp])
        full_items.append(f"{{{hex_cp(cp)}, {len(multi[cp])}, {{{mapped}}}}}")
    out += wrap_items(full_items) if full_items else []
    out.append("};")
    out.append("const std::span<const LowerFull> lower_full{lower_full_data};")
    out += ["", "// clang-format on", "", "} // namespace pimbel::core::unicode", ""]
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ucd", default=DEFAULT_UCD, help="folder holding the UCD files")
    parser.add_argument("--output", default=DEFAULT_OUTPUT, help="file to write")
    parser.add_argument("--check", action="store_true", help="fail if the output file is out of date")
    args = parser.parse_args()

    text = generate(args.ucd)
    if args.check:
        try:
            with open(args.output, encoding="utf-8") as f:
                current = f.read()
        except FileNotFoundError:
            current = None
        if current != text:
            print(f"{args.output} is out of date; regenerate it", file=sys.stderr)
            return 1
        return 0
    with open(args.output, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
