#!/usr/bin/python3
# Reads one window of a running program through the accessibility bus, as a screen reader does, and
# fails on every control a user acts on that it cannot name.
# usage: accessible-names.py PID TITLE [--tab-walk]
#   PID:   the program's process; TITLE: the window's title, exactly.
#   --tab-walk: then presses Tab (xdotool) until the focus comes back to where it started, and checks
#               each control the focus lands on in the same way.
# A control's name is its own accessible name, or the text of a label that labels it. Qt on Linux
# names a combo box after its shown item, so a combo box is named only by a label. A name that is
# a sign ("+", "E", "...": one character, or no letter) needs a description. Two controls that read
# alike, with the same role, name and description, cannot be told apart and fail too.
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

R = Atspi.Role
CONTROLS = {
    R.PUSH_BUTTON, R.TOGGLE_BUTTON, R.CHECK_BOX, R.RADIO_BUTTON, R.COMBO_BOX, R.TEXT, R.ENTRY,
    R.PASSWORD_TEXT, R.SPIN_BUTTON, R.SLIDER, R.DIAL, R.TABLE, R.TREE_TABLE, R.TREE, R.LIST,
    R.LIST_BOX, R.PAGE_TAB, R.MENU_ITEM, R.CHECK_MENU_ITEM, R.RADIO_MENU_ITEM, R.LINK,
}
# Their children are the values a user picks from, named by their own text.
CONTAINERS = {R.COMBO_BOX, R.TABLE, R.TREE_TABLE, R.TREE, R.LIST, R.LIST_BOX}
PATIENCE = 20


def has(obj, state):
    return obj.get_state_set().contains(state)


def is_control(obj):
    role = obj.get_role()
    if role == R.TEXT:
        # Labels are LABEL; TEXT is an edit field, unless neither typed into nor focused.
        return has(obj, Atspi.StateType.EDITABLE) or has(obj, Atspi.StateType.FOCUSABLE)
    return role in CONTROLS


def children(obj):
    return [c for c in (obj.get_child_at_index(i) for i in range(obj.get_child_count())) if c is not None]


def controls(obj):
    for child in children(obj):
        if is_control(child):
            yield child
            if child.get_role() in CONTAINERS:
                continue
        yield from controls(child)


def labels(obj):
    texts = []
    for relation in obj.get_relation_set() or []:
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            for i in range(relation.get_n_targets()):
                texts.append((relation.get_target(i).get_name() or "").strip())
    return [t for t in texts if t]


def is_sign(text):
    return len(text) < 2 or not any(c.isalpha() for c in text)


def reading(obj):
    """What a screen reader has to say what the control is for: (names, description)."""
    names = labels(obj)
    own = (obj.get_name() or "").strip()
    if own and obj.get_role() != R.COMBO_BOX:
        names.append(own)
    return names, (obj.get_description() or "").strip()


def describe(obj):
    ext = obj.get_extents(Atspi.CoordType.SCREEN)
    names, description = reading(obj)
    own = obj.get_name() or ""
    text = f"{obj.get_role_name()} at {ext.x},{ext.y} {ext.width}x{ext.height}: name {own!r}"
    if labels(obj):
        text += f", labelled by {labels(obj)!r}"
    if description:
        text += f", description {description!r}"
    if not has(obj, Atspi.StateType.ENABLED):
        text += " (disabled)"
    return text


def fault(obj):
    names, description = reading(obj)
    if not names:
        return "no name"
    if all(is_sign(n) for n in names) and is_sign(description):
        return "only a sign for a name and no description"
    return None


def find_window(pid, title):
    deadline = time.monotonic() + PATIENCE
    while True:
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            try:
                if app.get_process_id() != pid:
                    continue
                for window in children(app):
                    if window.get_name() == title and has(window, Atspi.StateType.SHOWING) \
                            and any(True for _ in controls(window)):
                        return window
            except GLib.Error:
                pass
        if time.monotonic() > deadline:
            sys.exit(f"FAIL: no window {title!r} of process {pid} on the accessibility bus")
        time.sleep(0.2)


def focused(window):
    return next((c for c in controls(window) if has(c, Atspi.StateType.FOCUSED)), None)


def key(obj):
    ext = obj.get_extents(Atspi.CoordType.SCREEN)
    return (obj.get_role(), ext.x, ext.y, ext.width, ext.height)


def tab_walk(window):
    """The controls the focus visits, Tab after Tab, from where it is back to there."""
    first = focused(window)
    if first is None:
        sys.exit("FAIL: no control of the window has the keyboard focus")
    visited = [first]
    while len(visited) < 100:
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        deadline = time.monotonic() + 3
        now = focused(window)
        while (now is None or key(now) == key(visited[-1])) and time.monotonic() < deadline:
            time.sleep(0.05)
            now = focused(window)
        if now is None:
            sys.exit(f"FAIL: Tab after {describe(visited[-1])} left no control focused")
        if key(now) == key(first) or key(now) == key(visited[-1]):
            return visited
        visited.append(now)
    sys.exit("FAIL: Tab never brought the focus back to where it started")


def main():
    pid, title = int(sys.argv[1]), sys.argv[2]
    window = find_window(pid, title)
    faults = []
    seen = {}
    print(f"{window.get_role_name()} {title!r}:")
    for control in controls(window):
        print("  " + describe(control))
        problem = fault(control)
        if problem:
            faults.append(f"{describe(control)}: {problem}")
            continue
        names, description = reading(control)
        heard = (control.get_role(), tuple(names), description)
        if heard in seen:
            faults.append(f"{describe(control)}: reads as {describe(seen[heard])}")
        seen[heard] = control
    if "--tab-walk" in sys.argv[3:]:
        print("Tab order:")
        for control in tab_walk(window):
            print("  " + describe(control))
            problem = fault(control)
            if problem:
                faults.append(f"focus on {describe(control)}: {problem}")
    for problem in faults:
        print(f"FAIL: {problem}", file=sys.stderr)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
