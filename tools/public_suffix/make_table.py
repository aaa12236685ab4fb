#!/usr/bin/env python3
"""Writes the C++ table of public suffixes from the Public Suffix List file.

usage: make_table.py LIST.dat OUTPUT.cpp

The rules are kept as the list writes them ("co.uk", "*.ck", "!www.ck"),
lower case, with every label that is not ASCII in its punycode form (the form
a host name has on the wire), sorted, and cut into literals of at most 16 KB
(the longest literal every compiler takes). Both sections of the list, ICANN
and private, are taken.
"""
import sys

NOTICE = """// The rules of the Public Suffix List (https://publicsuffix.org/list/), generated
// at build time by tools/public_suffix/make_table.py from {source}.
// The list is subject to the Mozilla Public License, v. 2.0: a copy of the MPL
// is at https://mozilla.org/MPL/2.0/.
"""


def ascii_label(label):
    if label.isascii():
        return label
    return "xn--" + label.encode("punycode").decode("ascii")


def ascii_rule(rule):
    prefix = ""
    if rule.startswith("!"):
        prefix, rule = "!", rule[1:]
    return prefix + ".".join(ascii_label(label) for label in rule.split("."))


def read_rules(path):
    rules = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("//"):
                continue
            rules.add(ascii_rule(line.split()[0].lower()))
    return sorted(rules)


def main():
    source, output = sys.argv[1], sys.argv[2]
    rules = read_rules(source)
    if len(rules) < 1000:
        sys.exit(f"{source}: only {len(rules)} rules, not the Public Suffix List")
    chunks, chunk = [], ""
    for rule in rules:
        if len(chunk) + len(rule) + 1 > 16000:
            chunks.append(chunk)
            chunk = ""
        chunk += rule + "\n"
    chunks.append(chunk)
    with open(output, "w", encoding="ascii", newline="\n") as out:
        out.write(NOTICE.format(source=source))
        out.write('#include "web/public_suffix_table.h"\n\nnamespace vexo::http {\n\n')
        out.write("// Sorted rules, one a line.\nconst std::string_view kPublicSuffixRules[] = {\n")
        for c in chunks:
            out.write('    "' + c.replace("\n", "\\n") + '",\n')
        out.write("};\nconst std::size_t kPublicSuffixRuleChunks = %d;\n\n}  // namespace vexo::http\n" % len(chunks))


main()
