#!/usr/bin/env python3
"""Runs orvanta-check on the examples of the README's translator section and
compares its output with what the README shows, so the README stays true.

usage: readme_examples.py README.md path/to/orvanta-check
"""
import os
import re
import subprocess
import sys
import tempfile


def main():
    readme, checker = sys.argv[1], os.path.abspath(sys.argv[2])
    text = open(readme, encoding="utf-8").read()
    section = text[text.index("## For subtitle translators"):]
    section = section[: section.index("\n## ", 1)]
    # Each ```json block is a subtitles.json; the ``` blocks after it show the
    # checker's runs on it, as "$ orvanta-check ARGS" lines followed by output.
    blocks = re.findall(r"```(\w*)\n(.*?)```", section, re.S)
    failures = 0
    runs = 0
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "subtitles.json")
        for kind, body in blocks:
            if kind == "json":
                with open(path, "w", encoding="utf-8") as f:
                    f.write(body)
                continue
            for command, shown in re.findall(r"^\$ (orvanta-check[^\n]*)\n(.*?)(?=^\$ |\Z)", body, re.S | re.M):
                args = command.split()[1:]
                stdout_only = "2>/dev/null" in args
                args = [a for a in args if a != "2>/dev/null"]
                result = subprocess.run([checker] + args, cwd=folder, capture_output=True)
                got = result.stdout.decode("utf-8")
                if not stdout_only:
                    got += result.stderr.decode("utf-8")
                runs += 1
                if got != shown:
                    failures += 1
                    print(f"README shows for '{command}':\n{shown}\norvanta-check prints:\n{got}")
    if runs == 0:
        print("no orvanta-check runs found in the README's translator section")
        return 1
    print(f"{runs} README runs checked, {failures} differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
