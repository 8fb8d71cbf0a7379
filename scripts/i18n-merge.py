#!/usr/bin/env python3
"""Merges the texts modules leave in assets/i18n/pending/*.json into the two translation tables.

A pending file is {"en": {...}, "ta": {...}} with the same keys in both (groups allowed); only
committed files are taken. Texts
already in a table keep their wording; a different wording for the same key is reported and the
pending file is kept so its owner can settle it. Merged files are removed. The tables are written
sorted, two-space indented, UTF-8 (Tamil as it reads, not escaped).
"""
import glob
import json
import os
import subprocess
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "i18n")


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def dump(table, path):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(table, f, ensure_ascii=False, indent=2, sort_keys=True)
        f.write("\n")


def merge(target, incoming, where, conflicts):
    for key, value in incoming.items():
        if isinstance(value, dict):
            group = target.setdefault(key, {})
            if not isinstance(group, dict):
                conflicts.append(f"{where}{key}: a text in the table, a group in the pending file")
                continue
            merge(group, value, f"{where}{key}/", conflicts)
        elif key not in target:
            target[key] = value
        elif target[key] != value:
            conflicts.append(f"{where}{key}: {target[key]!r} in the table, {value!r} pending")


def committed(path):
    """Only files already committed are merged: one still being written stays with its author."""
    result = subprocess.run(["git", "ls-files", "--error-unmatch", path], cwd=ROOT,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return result.returncode == 0


def main():
    tables = {code: load(os.path.join(ROOT, f"{code}.json")) for code in ("en", "ta")}
    status = 0
    for path in sorted(glob.glob(os.path.join(ROOT, "pending", "*.json"))):
        if not committed(path):
            print(f"{os.path.relpath(path, ROOT)}: not committed yet, left alone")
            continue
        pending = load(path)
        conflicts = []
        for code, table in tables.items():
            merge(table, pending.get(code, {}), f"{code}: ", conflicts)
        name = os.path.relpath(path, ROOT)
        if conflicts:
            status = 1
            print(f"{name}: merged what fits; settle these and run again:")
            for line in conflicts:
                print("  " + line)
        else:
            os.remove(path)
            print(f"{name}: merged")
    for code, table in tables.items():
        dump(table, os.path.join(ROOT, f"{code}.json"))
    return status


if __name__ == "__main__":
    sys.exit(main())
