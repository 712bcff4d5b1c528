#!/usr/bin/python3
"""What a screen reader learns of a running program, read through AT-SPI.

  atspi_probe.py tree PID             every accessible of the program's windows, one a line:
                                      role TAB name TAB description TAB relations TAB states
                                      TAB the text an edit box holds
  atspi_probe.py focus PID KEY COUNT  presses KEY (an xdotool key name) COUNT times and prints
                                      role TAB name of each component that takes the focus

Run with Debian's /usr/bin/python3, where pyatspi lives, inside the program's D-Bus session.
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib


def find_application(pid, timeout=20.0):
    """The program's accessible application once it shows a window with components."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0 \
                        and app[0].childCount > 0:
                    return app
            except Exception:  # an application that went away while it was listed
                pass
        time.sleep(0.1)
    sys.exit("no accessible application for process %d" % pid)


def relations(accessible):
    parts = []
    for relation in accessible.getRelationSet():
        kind = pyatspi.relationToString(relation.getRelationType()).lower().replace("_", "-")
        targets = [relation.getTarget(i).name for i in range(relation.getNTargets())]
        parts.append("%s:%s" % (kind, ",".join(targets)))
    return " ".join(parts)


def states(accessible):
    state_set = accessible.getState()
    wanted = (pyatspi.STATE_FOCUSABLE, pyatspi.STATE_SHOWING)
    return " ".join(pyatspi.stateToString(s) for s in wanted if state_set.contains(s))


def one_line(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")


def edit_text(accessible):
    if accessible.getRole() != pyatspi.ROLE_TEXT:
        return ""
    return accessible.queryText().getText(0, -1)


def print_tree(accessible):
    print("\t".join([accessible.getRoleName(), one_line(accessible.name),
                     one_line(accessible.description), relations(accessible), states(accessible),
                     one_line(edit_text(accessible))]))
    for child in accessible:
        if child is not None:
            print_tree(child)


def print_focus_stops(pid, key, count):
    find_application(pid)
    stops = []

    def on_focus(event):
        if event.detail1 == 1 and event.host_application.get_process_id() == pid:
            stops.append("%s\t%s" % (event.source.getRoleName(), one_line(event.source.name)))

    def press():
        if len(pressed) == count:
            # The last focus event arrives a moment after its key, later on a busy machine.
            give_up = time.monotonic() + 10
            GLib.timeout_add(100, lambda: (len(stops) < count and time.monotonic() < give_up)
                             or pyatspi.Registry.stop())
            return False
        subprocess.run(["xdotool", "key", key], check=True)
        pressed.append(key)
        return True

    pressed = []
    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    # A gap between the keys lets each focus event come in before the next key.
    GLib.timeout_add(600, press)
    pyatspi.Registry.start()
    for stop in stops:
        print(stop)


def main():
    command, pid = sys.argv[1], int(sys.argv[2])
    if command == "tree":
        for window in find_application(pid):
            if window is not None:
                print_tree(window)
    elif command == "focus":
        print_focus_stops(pid, sys.argv[3], int(sys.argv[4]))
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
