#!/usr/bin/python3
"""Reads what a CalDAV server holds, with urllib and python3-icalendar
(readers written elsewhere), and checks it against a store's own account of
its tasks.

  server_judge.py COLLECTION_URL USER PASSWORD_FILE TASKS.json COMPLETED_DAY

USER and PASSWORD_FILE are "" for a server without a login. TASKS.json is
what `tivvel-pim tasks list --json` printed. Every task must be on the server
once, as one calendar object of one VTODO of its UID that says what the store
says (as tests/store/ical_judge.py judges an export), and the server must
hold nothing else. Exit 0 when so; otherwise each difference is printed and
the exit status is 1.
"""
import json
import os
import sys
import urllib.parse
import urllib.request
import xml.etree.ElementTree as ElementTree

import icalendar

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "store"))
from ical_judge import judge_lines, judge_task  # noqa: E402

DAV = "{DAV:}"


def opener(url, user, password_file):
    if not user:
        return urllib.request.build_opener()
    with open(password_file, encoding="utf-8") as f:
        password = f.readline().rstrip("\r\n")
    passwords = urllib.request.HTTPPasswordMgrWithDefaultRealm()
    passwords.add_password(None, url, user, password)
    # Basic or Digest, as the server asks.
    return urllib.request.build_opener(urllib.request.HTTPBasicAuthHandler(passwords),
                                       urllib.request.HTTPDigestAuthHandler(passwords))


def items(http, url):
    body = b'<?xml version="1.0"?><propfind xmlns="DAV:"><prop><resourcetype/><getetag/></prop></propfind>'
    request = urllib.request.Request(url, data=body, method="PROPFIND",
                                     headers={"Depth": "1", "Content-Type": "application/xml"})
    with http.open(request) as answer:
        tree = ElementTree.fromstring(answer.read())
    for response in tree.iter(DAV + "response"):
        href = response.find(DAV + "href").text
        if response.find(f".//{DAV}resourcetype/{DAV}collection") is None:
            yield urllib.parse.urljoin(url, href)


def main():
    url, user, password_file, tasks_json, completed_day = sys.argv[1:6]
    with open(tasks_json, encoding="utf-8") as f:
        tasks = json.load(f)
    http = opener(url, user, password_file)
    problems, found = [], {}
    for item in items(http, url):
        with http.open(item) as answer:
            data = answer.read()
        judge_lines(data, problems)
        calendar = icalendar.Calendar.from_ical(data)
        todos = [t for t in calendar.walk("VTODO") if "RECURRENCE-ID" not in t]
        uids = {str(t.get("UID")) for t in calendar.walk("VTODO")}
        if len(todos) != 1 or len(uids) != 1:
            problems.append(f"{item}: {len(todos)} VTODOs of {len(uids)} UIDs, not one")
            continue
        uid = str(todos[0].get("UID"))
        if uid in found:
            problems.append(f"{item}: the UID {uid} is on the server twice")
        found[uid] = todos[0]
    for task in tasks:
        todo = found.pop(task["uid"], None)
        if todo is None:
            problems.append(f"task {task['oid']} ({task['subject']}) is not on the server")
        else:
            judge_task(todo, task, completed_day, problems, f"task {task['oid']}")
    for uid, todo in found.items():
        problems.append(f"the server holds {uid} ({todo.get('SUMMARY')}), which the store does not")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
