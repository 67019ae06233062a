#!/usr/bin/env python3
"""Reads an INI file with configparser and prints its sections and keys as JSON."""
import configparser
import json
import sys

parser = configparser.ConfigParser(interpolation=None)
parser.optionxform = str
with open(sys.argv[1], encoding="utf-8", newline="") as f:
    parser.read_file(f)
print(json.dumps({s: dict(parser[s]) for s in parser.sections()}, sort_keys=True))
