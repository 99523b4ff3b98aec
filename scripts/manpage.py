#!/usr/bin/env python3
"""Writes a program's manual page: the hand-written page source with its OPTIONS filled from the
program's own --help, so that the page and the help cannot tell different stories.

manpage.py PROGRAM NAME SOURCE OUT VERSION DATE
PROGRAM is run as NAME (through a symbolic link) so that its help names the installed command.
The source is roff with @NAME@, @VERSION@, @DATE@ and @OPTIONS@ in it."""
import os
import re
import subprocess
import sys
import tempfile

# Help sections after the switches that the page says in its own words.
NOT_SWITCHES = ("Examples:", "Keys:")


def roff_text(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def roff_switch(left):
    """'-snapshot MS FILE.png, -x' as bold names and italic values."""
    out = []
    for alias in [a.strip() for a in left.split(", ") if a.strip()]:
        name, _, args = alias.partition(" ")
        out.append("\\fB" + roff_text(name) + "\\fR" + (" \\fI" + roff_text(args) + "\\fR" if args else ""))
    return ", ".join(out)


def parse_help(text):
    """The switch sections of a help text: [(heading, [(left, description)])]."""
    sections, entry = [], None
    for line in text.splitlines():
        if line.startswith(NOT_SWITCHES):
            break
        if line and not line.startswith(" ") and line.endswith(":"):
            sections.append((line[:-1], []))
            entry = None
        elif not sections or not line.strip():
            continue
        elif line.startswith("  -") and not (entry and entry[0].endswith(",")):
            both = re.match(r"(.*?\S)\s{2,}(\S.*)$", line.strip())
            entry = [both[1], both[2]] if both else [line.strip(), ""]
            sections[-1][1].append(entry)
        elif entry and entry[0].endswith(","):
            entry[0] += " " + line.strip()
        elif entry:
            entry[1] = (entry[1] + " " + line.strip()).strip()
    return sections


def options_roff(sections):
    out = []
    for heading, entries in sections:
        out.append(".SS " + roff_text(heading))
        for left, desc in entries:
            out += [".TP", roff_switch(left), roff_text(desc)]
    return "\n".join(out)


def main():
    program, name, source, out, version, date = sys.argv[1:7]
    with tempfile.TemporaryDirectory() as tmp:
        link = os.path.join(tmp, name)
        os.symlink(os.path.abspath(program), link)
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", ORVELLE_MSGBOX="stderr")
        done = subprocess.run([link, "--help"], capture_output=True, text=True, env=env, check=False)
    if done.returncode != 0 or not done.stdout:
        sys.exit(f"manpage.py: {name} --help failed ({done.returncode}): {done.stderr}")
    sections = parse_help(done.stdout)
    if not sections:
        sys.exit(f"manpage.py: {name} --help lists no switches")
    with open(source, encoding="utf-8") as f:
        page = f.read()
    for key, value in (("@NAME@", name), ("@VERSION@", version), ("@DATE@", date),
                       ("@OPTIONS@", options_roff(sections))):
        page = page.replace(key, value)
    tmp_out = out + ".tmp"
    with open(tmp_out, "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(tmp_out, out)


if __name__ == "__main__":
    main()
