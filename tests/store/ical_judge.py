#!/usr/bin/python3
"""Reads an export of tivvel-pim with python3-icalendar, a reader written
elsewhere, and checks it against the store's own account of its tasks.

  ical_judge.py EXPORT.ics TASKS.json COMPLETED_DAY
  ical_judge.py kept ORIGINAL.ics EXPORT.ics UID [CHANGED...]

TASKS.json is what `tivvel-pim tasks list --json` printed, in the order of the
export; COMPLETED_DAY (YYYY-MM-DD) is the local day on which the complete
tasks were completed. Exit 0 when the reader takes the file and finds every
field; otherwise each difference is printed and the exit status is 1.

The second form checks that the VTODO of UID in EXPORT still holds, property
by property (value and parameters) and component by component, everything
the one in ORIGINAL held, besides the stamps and the CHANGED properties, and
nothing more; and so does each VTODO of a changed occurrence of it (matched
by RECURRENCE-ID), stamps aside.
"""
import datetime
import json
import sys

import icalendar

PRIORITIES = {"high": range(1, 5), "normal": (0, 5), "low": range(6, 10)}


def store_categories(text):
    return [name.strip() for name in text.split(",") if name.strip()]


def judge_lines(data, problems):
    if not data.endswith(b"\r\n"):
        problems.append("the file does not end with CRLF")
    for number, line in enumerate(data.split(b"\r\n")[:-1], 1):
        if b"\n" in line or b"\r" in line:
            problems.append(f"line {number} has a bare line break")
        if len(line) > 75:
            problems.append(f"line {number} has {len(line)} octets (at most 75, then folded)")


def day_value(todo, name, problems, where):
    """The DATE value of property name as YYYY-MM-DD, or None when absent."""
    if name not in todo:
        return None
    value = todo.decoded(name)
    if type(value) is not datetime.date:
        problems.append(f"{where}: {name} is {value!r}, not a DATE")
        return None
    return f"{value.year:04d}-{value.month:02d}-{value.day:02d}"


def judge_task(todo, task, completed_day, problems, where):
    def same(what, found, expected):
        if found != expected:
            problems.append(f"{where}: {what} is {found!r}, expected {expected!r}")

    same("UID", str(todo.get("UID", "")), task["uid"])
    # CREATED and LAST-MODIFIED are UTC instants; without a METHOD, DTSTAMP
    # is the last change in the store (RFC 5545 3.8.7.2).
    for name, expected in (("CREATED", task["created"]), ("LAST-MODIFIED", task["modified"]),
                           ("DTSTAMP", task["modified"])):
        if name not in todo:
            problems.append(f"{where}: {name} is missing")
            continue
        value = todo.decoded(name)
        if not isinstance(value, datetime.datetime) or value.utcoffset() != datetime.timedelta(0):
            problems.append(f"{where}: {name} is {value!r}, not a UTC date-time")
        else:
            same(name, value.strftime("%Y-%m-%dT%H:%M:%SZ"), expected)
    same("SEQUENCE", int(todo.get("SEQUENCE", -1)), task["sequence"])
    same("SUMMARY", str(todo.get("SUMMARY", "")), task["subject"])
    same("DESCRIPTION", str(todo.get("DESCRIPTION", "")), task["note"])

    categories = todo.get("CATEGORIES")
    if isinstance(categories, list):
        problems.append(f"{where}: CATEGORIES is written on {len(categories)} lines, not one")
        names = [str(name) for line in categories for name in line.cats]
    else:
        names = [str(name) for name in categories.cats] if categories is not None else []
    same("CATEGORIES", names, store_categories(task["categories"]))

    priority = int(todo.get("PRIORITY", 0))
    if priority not in PRIORITIES[task["importance"]]:
        problems.append(f"{where}: PRIORITY {priority} does not mean {task['importance']}")

    same("DTSTART", day_value(todo, "DTSTART", problems, where), task["start"])
    same("DUE", day_value(todo, "DUE", problems, where), task["due"])

    same("STATUS", str(todo.get("STATUS", "")), "COMPLETED" if task["complete"] else "NEEDS-ACTION")
    if task["complete"]:
        if "COMPLETED" not in todo:
            problems.append(f"{where}: COMPLETED is missing")
        else:
            completed = todo.decoded("COMPLETED")
            if not isinstance(completed, datetime.datetime) or completed.utcoffset() != datetime.timedelta(0):
                problems.append(f"{where}: COMPLETED is {completed!r}, not a UTC date-time")
            else:
                same("COMPLETED (local day)", completed.astimezone().date().isoformat(), completed_day)
    elif "COMPLETED" in todo:
        problems.append(f"{where}: COMPLETED on a task that is not complete")

    rule = todo.get("RRULE")
    frequency = None
    if rule is not None:
        same("RRULE parts", sorted(rule.keys()), ["FREQ"])
        frequency = rule["FREQ"][0].lower()
    same("RRULE FREQ", frequency, task["recurrence"])


STAMPS = {"DTSTAMP", "LAST-MODIFIED", "SEQUENCE"}


def todos_of(path, uid):
    """The VTODOs of uid in the file, by RECURRENCE-ID ("" for the task itself)."""
    with open(path, "rb") as file:
        calendar = icalendar.Calendar.from_ical(file.read())
    found = {}
    for todo in calendar.walk("VTODO"):
        if str(todo.get("UID")) == uid:
            key = todo["RECURRENCE-ID"].to_ical().decode() if "RECURRENCE-ID" in todo else ""
            found.setdefault(key, []).append(todo)
    return found


def properties(component, leave_out):
    """Its own properties as (name, parameters, value) lines, sorted."""
    lines = []
    for name, value in component.property_items(recursive=False):
        if name in ("BEGIN", "END") or name in leave_out:
            continue
        params = sorted((key, str(param)) for key, param in value.params.items()) if hasattr(value, "params") else []
        lines.append((name, params, value.to_ical() if hasattr(value, "to_ical") else str(value)))
    return sorted(lines)


def judge_kept(original_path, export_path, uid, changed):
    originals, exports = todos_of(original_path, uid), todos_of(export_path, uid)
    if "" not in originals or sorted(originals) != sorted(exports) or \
            any(len(todos) != 1 for todos in list(originals.values()) + list(exports.values())):
        print(f"the VTODO {uid} (and each of its changed occurrences) is not once in each file", file=sys.stderr)
        return 1
    problems = []
    for key in sorted(originals):
        original, exported = originals[key][0], exports[key][0]
        where = uid + (f" at {key}" if key else "")
        # The store's own lines stand only in the task itself.
        leave_out = STAMPS | (set(changed) if not key else set())
        before, after = properties(original, leave_out), properties(exported, leave_out)
        for line in before:
            if line not in after:
                problems.append(f"{where}: {line} is lost or changed")
        for line in after:
            if line not in before:
                problems.append(f"{where}: {line} was not in the original")
        subs = lambda todo: sorted(sub.to_ical() for sub in todo.subcomponents)
        if subs(original) != subs(exported):
            problems.append(f"{where}: its components differ: {subs(original)} against {subs(exported)}")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


def main():
    if sys.argv[1] == "kept":
        return judge_kept(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
    export, tasks_json, completed_day = sys.argv[1:4]
    with open(export, "rb") as file:
        data = file.read()
    with open(tasks_json, encoding="utf-8") as file:
        tasks = json.load(file)
    tasks.sort(key=lambda task: task["oid"])   # the listing is in the list's order, the export in oid order
    problems = []
    judge_lines(data, problems)
    try:
        calendar = icalendar.Calendar.from_ical(data)
    except ValueError as error:
        print(f"{export}: python3-icalendar refuses the file: {error}", file=sys.stderr)
        return 1
    if str(calendar.get("VERSION", "")) != "2.0":
        problems.append("VERSION is not 2.0")
    if "PRODID" not in calendar:
        problems.append("PRODID is missing")
    todos = calendar.walk("VTODO")
    if len(todos) != len(tasks):
        problems.append(f"{len(todos)} VTODOs for {len(tasks)} tasks")
    for index, (todo, task) in enumerate(zip(todos, tasks), 1):
        judge_task(todo, task, completed_day, problems, f"VTODO {index} ({task['subject']!r})")
    for problem in problems:
        print(f"{export}: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
