#!/usr/bin/env python3
"""One-off transcription of the command table into src/commands/commandtable.def.

Reads the design document's Markdown section on the command table (the per-menu
tables of rows, the default shortcuts and the slot names that break the naming
rule) and writes one GRIDLARK_COMMAND line per row, in row order. The build
never runs this script; it is kept so that the .def file can be regenerated and
reviewed against its source.

Usage: tools/transcribe_commands.py DOCUMENT.md [OUTPUT.def]
"""

import re
import sys
from collections import Counter

TOTAL_ROWS = 327

# Commands that the launcher never offers. The document names them in a
# sentence rather than in the rows.
HIDDEN_FROM_LAUNCHER = {"Find All Matches", "Replace All Matches", "Command Launcher"} | {
    f"Switch to Tab {n}" for n in range(1, 11)
}

# The four cell sorts (rows 99-102) push a cell-writing step, which a read-only
# table ignores while still counting as modified. They get the class that
# also excludes READ_ONLY, like every other command that writes cells.
CLASS_OVERRIDES = {99: "N", 100: "N", 101: "N", 102: "N"}

GROUP_RE = re.compile(r'^Menu path "(.*)", (\d+) commands?:$')
ROW_RE = re.compile(r'^\|\s*(\d+)\s*\|\s*"(.*)"\s*\|\s*([A-T])\s*\|\s*(.*?)\s*\|\s*$')
SETTING_RE = re.compile(r"^(global|table), `SettingType::(\w+)` \((\d+)\)$")
SHORTCUT_RE = re.compile(r'^- (\d+) (.*): "(.*)"$')
SLOT_RE = re.compile(r'^\|\s*(\d+)\s*\|\s*"(.*)"\s*\|\s*`(\w+)\(\)`\s*\|\s*$')


def fail(message):
    sys.exit(f"transcribe_commands: {message}")


def section(lines):
    """The lines of the command-table section, up to the next top heading."""
    start = next((i for i, l in enumerate(lines) if re.match(r"^# .*: The command table$", l)), None)
    if start is None:
        fail("no command table section found")
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("# ")), len(lines))
    return lines[start + 1:end]


def words(name):
    # Blanks, "/" and "-" separate words; these characters are dropped.
    stripped = re.sub(r"[()',.]", "", name)
    return [w for w in re.split(r"[ /\-]+", stripped) if w]


def member_name(name):
    camel = "".join(w[0].upper() + w[1:].lower() for w in words(name))
    return camel[0].lower() + camel[1:]


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    if len(sys.argv) not in (2, 3):
        fail(__doc__.strip().splitlines()[-1])
    lines = [l.rstrip("\n") for l in open(sys.argv[1], encoding="utf-8")]
    lines = section(lines)

    rows = {}
    group = None
    group_sizes = []
    shortcuts = {}
    slots = {}
    in_shortcuts = False
    for line in lines:
        m = GROUP_RE.match(line)
        if m:
            group = m.group(1)
            group_sizes.append((group, int(m.group(2))))
            in_shortcuts = False
            continue
        if line.startswith("Default shortcuts, by row:"):
            group = None
            in_shortcuts = True
            continue
        if line.startswith("**"):
            group = None
            in_shortcuts = False
            continue
        m = SLOT_RE.match(line)
        if m and group is None:
            slots[int(m.group(1))] = (m.group(2), m.group(3))
            continue
        m = ROW_RE.match(line)
        if m and group is not None:
            number, text, cls, setting = int(m.group(1)), m.group(2), m.group(3), m.group(4)
            if number in rows:
                fail(f"row {number} appears twice")
            kind, setting_name = "COMMAND", "NONE"
            if setting:
                s = SETTING_RE.match(setting)
                if not s:
                    fail(f"row {number}: unreadable setting '{setting}'")
                kind = "GLOBAL" if s.group(1) == "global" else "TABLE"
                setting_name = s.group(2)
            rows[number] = dict(text=text, path=group, cls=cls, kind=kind, setting=setting_name)
            continue
        m = SHORTCUT_RE.match(line)
        if m and in_shortcuts:
            shortcuts[int(m.group(1))] = (m.group(2), m.group(3))

    if sorted(rows) != list(range(1, TOTAL_ROWS + 1)):
        fail(f"expected rows 1-{TOTAL_ROWS}, found {len(rows)}")
    found_sizes = Counter(r["path"] for r in rows.values())
    for path, size in group_sizes:
        if found_sizes[path] != size:
            fail(f"menu path '{path}' announces {size} rows, has {found_sizes[path]}")

    names = {n: r["text"].replace("&", "") for n, r in rows.items()}
    for number, (name, _) in list(shortcuts.items()) + list(slots.items()):
        if names.get(number) != name:
            fail(f"row {number} is '{names.get(number)}', not '{name}'")
    unknown = HIDDEN_FROM_LAUNCHER - set(names.values())
    if unknown:
        fail(f"unknown launcher exceptions {sorted(unknown)}")

    for number, cls in CLASS_OVERRIDES.items():
        rows[number]["cls"] = cls

    out = [
        "// The command table: one row per command, in row order. Written by",
        "// tools/transcribe_commands.py; edit the rows only together with that script.",
        "//",
        "// GRIDLARK_COMMAND(number, action text, menu path, context class, kind, setting,",
        "//                  shown in launcher, default shortcut, member, slot)",
        "// The slot is empty where it follows from the member: \"command\" + Member.",
        "// No include guard: every includer defines GRIDLARK_COMMAND first.",
    ]
    for number in range(1, TOTAL_ROWS + 1):
        r = rows[number]
        name = names[number]
        launcher = "false" if name in HIDDEN_FROM_LAUNCHER else "true"
        shortcut = shortcuts.get(number, (name, ""))[1]
        slot = slots.get(number, (name, ""))[1]
        out.append(
            f"GRIDLARK_COMMAND({number}, {c_string(r['text'])}, {c_string(r['path'])}, {r['cls']}, "
            f"{r['kind']}, {r['setting']}, {launcher}, {c_string(shortcut)}, {member_name(name)}, {slot})"
        )
    text = "\n".join(out) + "\n"
    if len(sys.argv) == 3:
        with open(sys.argv[2], "w", encoding="utf-8") as f:
            f.write(text)
    else:
        sys.stdout.write(text)

    kinds = Counter(r["kind"] for r in rows.values())
    classes = Counter(r["cls"] for r in rows.values())
    print(
        f"rows={len(rows)} mnemonics={sum('&' in r['text'] for r in rows.values())} "
        f"shortcuts={sum(1 for s in shortcuts.values() if s[1])} kinds={dict(kinds)} "
        f"paths={len(group_sizes)} classes={dict(sorted(classes.items()))}",
        file=sys.stderr,
    )


if __name__ == "__main__":
    main()
