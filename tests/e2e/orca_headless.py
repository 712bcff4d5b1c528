#!/usr/bin/python3
"""Orca, the desktop's screen reader, as a test runs it: in a desktop session of its own, beside
any other Orca on the machine, with its debug log written line by line so a test can follow
what it would say. Takes Orca's own options.

Orca's launcher (/usr/bin/orca) refuses to start while another Orca of the same user runs, and
with --replace kills every other one, a user's own included; its debug log is written in blocks.
This runs the same launcher with those three things changed.
"""
import builtins
import functools
import importlib.machinery
import importlib.util
import sys

loader = importlib.machinery.SourceFileLoader("orca_launcher", "/usr/bin/orca")
launcher = importlib.util.module_from_spec(importlib.util.spec_from_loader("orca_launcher", loader))
loader.exec_module(launcher)
launcher.otherOrcas = lambda: []
# Keeps the process name python3, so no other Orca's launcher takes this one for a rival.
launcher.setProcessName = lambda name: None
launcher.open = functools.partial(builtins.open, buffering=1)
sys.exit(launcher.main())
