#!/usr/bin/python3
"""The headless game sends a report to the receiver program: shake, draw, type, Send, `net`.

Starts report-server on a free loopback port with a store folder of its own, plays
scripts/feedback-tour.txt on splashkin-headless with --report-url pointing at it, and checks through
the receiver's API that exactly one report arrived whole: its XML well formed with the typed text
escaped, its picture a PNG, the game back on the title with the thank-you notice and the trigger
armed again.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import urllib.request
import xml.etree.ElementTree as ET

PNG = b"\x89PNG\r\n\x1a\n"


def fail(message):
    print("feedback_runner_check: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--runner", required=True)
    p.add_argument("--server", required=True)
    p.add_argument("--source", required=True)
    p.add_argument("--work", required=True)
    a = p.parse_args()

    shutil.rmtree(a.work, ignore_errors=True)
    store = os.path.join(a.work, "store")
    os.makedirs(store)
    server = subprocess.Popen([a.server, "--port", "0", "--store", store], stdout=subprocess.PIPE, text=True)
    try:
        first = server.stdout.readline()
        if "listening on " not in first:
            fail("the receiver did not start: " + first)
        url = first.split("listening on ")[1].split(",")[0]
        run = subprocess.run([a.runner, "--script", os.path.join(a.source, "scripts", "feedback-tour.txt"),
                              "--lang", "en", "--out", os.path.join(a.work, "shots"), "--report-url", url],
                             capture_output=True, text=True, timeout=240)
        if run.returncode != 0:
            fail("the runner failed (%d): %s" % (run.returncode, run.stderr[-2000:]))
        states = [json.loads(line) for line in run.stdout.splitlines() if line.strip()]
        if len(states) != 1:
            fail("wanted one state line, got %d" % len(states))
        s = states[0]
        if s["scene"] != "MainScreen" or s["depth"] != 1 or s["globals"]["Check_Open"] != 1:
            fail("the form did not close onto the title: %s %s %s" % (s["scene"], s["depth"], s["globals"]["Check_Open"]))
        if not any(m["title"] == "Thank You" for m in s["messages"]):
            fail("no thank-you notice in %s" % s["messages"])
        if len(s["http"]) != 1 or s["http"][0]["headers"] != ["Content-Type: text/xml"]:
            fail("wanted one POST with the one header, got %s" % [(h["url"], h["headers"]) for h in s["http"]])
        page = url.split("/QuorvelService.asmx")[0]
        listed = json.loads(fetch(page + "/api/reports"))["reports"]
        if len(listed) != 1:
            fail("wanted exactly one stored report, got %s" % listed)
        report = listed[0]
        if not fetch(page + report["picture"]).startswith(PNG):
            fail("the stored picture is no PNG")
        xml = fetch(page + report["page"] + "/report.xml").decode("utf-8")
    finally:
        server.terminate()
        try:
            out, _ = server.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            out, _ = server.communicate()
    if "stored report %d" % report["id"] not in out:
        fail("the receiver did not say it stored the report: " + out)
    root = ET.fromstring(xml)
    ns = {"soap": "http://schemas.xmlsoap.org/soap/envelope/"}
    call = root.find("soap:Body", ns)[0]
    values = {child.tag.split("}")[-1]: (child.text or "") for child in call}
    if values.get("Email") != "kid@example.org" or report["email"] != "kid@example.org":
        fail("the e-mail arrived as %r" % values.get("Email"))
    if values.get("Description") != "The tub <overflows> & the duck sinks!" or report["text"] != values.get("Description"):
        fail("the description arrived as %r" % values.get("Description"))
    if "&lt;overflows&gt; &amp;" not in xml:
        fail("the description was not escaped in the message")
    print("1 passed, 0 failed")


def fetch(url):
    # Straight to the receiver on this machine, whatever proxy the environment names.
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    with opener.open(url, timeout=10) as reply:
        return reply.read()


if __name__ == "__main__":
    main()
