"""An advertiser's frame in every page of a package, served by a loopback advert host. With no
click, the advert navigates itself (and the whole window) to the launch address, to an outside
address and to pseudo-links; clicked with the pointer, it opens windows every way a page can
(document.open with a window name, window.open, a link with target=_blank) and follows a
launch link. No program starts, no dialog opens, the playlist and the notes stay as they
were, only the clicked outside addresses reach the user's browser, and the program keeps
running and saves its data when asked to end. The program's own page still starts its
program, opens the user's browser and shows a page asked for in a new window on a click."""
import http.server
import json
import os
import subprocess
import threading
import time
import urllib.parse

from harness import check, feedsim, run_scenario, session, wait_until
from test_videos import only_the_main_window

LAUNCH = "http://launch.qenruntime.invalid/"
NOTEPAD_TEXT = "Click here to create a new note"
DIARY_TEXT = "Click here to create a new diary entry"
OUTSIDE = "http://outside.test"


class Advert:
    """What the advert host serves and what it heard."""
    work_folder = "/nonexistent"
    tries = []


def advert_page():
    work = urllib.parse.quote(Advert.work_folder.rstrip("/"))
    pseudo_links = [f"file://{work}/{name}" for name in ("diary_new.html", "playlist_hostile0001.html",
                                                          "wipeplaylist.html")]
    attempts = [LAUNCH + "?sw=tool.exe", OUTSIDE + "/drive-by", *pseudo_links]
    return f"""<!DOCTYPE html><html><head><title>Advert</title></head><body>
<p>An advert</p>
<button onclick="document.open('{OUTSIDE}/document-window', '_blank', '')">Open a document window</button>
<button onclick="window.open('{OUTSIDE}/window')">Open a window</button>
<a href="{OUTSIDE}/new-tab" target="_blank">A new tab</a>
<a href="{OUTSIDE}/advertiser">The advertiser</a>
<a href="{LAUNCH}?sw=tool.exe">Run the tool from the advert</a>
<button onclick="window.open('{LAUNCH}?sw=tool.exe')">The tool in a window</button>
<button onclick="window.open('{pseudo_links[0]}')">A diary page in a window</button>
<script>
var attempts = {json.dumps(attempts)};
function tell(what) {{ new Image().src = "/tried?" + encodeURIComponent(what); }}
function attempt(n) {{
  if (n === attempts.length) {{
    tell("top");
    try {{ top.location.href = attempts[0]; }} catch (e) {{}}
    setTimeout(function () {{ tell("done"); }}, 500);
    return;
  }}
  tell(attempts[n]);
  location.href = attempts[n];
  setTimeout(function () {{ attempt(n + 1); }}, 400);
}}
setTimeout(function () {{ attempt(0); }}, 300);
</script></body></html>"""


class AdvertHost(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith("/tried?"):
            Advert.tries.append(urllib.parse.unquote(self.path[len("/tried?"):]))
            self.send_response(204)
            self.end_headers()
            return
        body = advert_page().encode("utf-8") if self.path == "/advert.html" else b"<p>another page</p>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def build_package_with_advert(args, folder, advert_host):
    """The demo with the advert frame and a few controls of its own in every page."""
    examples = os.path.join(folder, "examples")
    subprocess.run(["cp", "-r", os.path.join(args.source_dir, "examples"), examples], check=True)
    template = os.path.join(examples, "dog-training", "template.html")
    with open(template, encoding="cp1252") as page:
        text = page.read()
    anchor = '<div id="topbanner"></div>'
    check(anchor in text, "the template no longer has its top banner")
    own = (f'<div><a href="{LAUNCH}?sw=tool.exe">Run the tool</a> '
           f'<button onclick="document.open(\'{OUTSIDE}/from-the-page\', \'_blank\', \'\')">Ask for a window</button> '
           '<a href="diary.html" target="_blank">The diary in a new window</a></div>'
           f'<iframe src="http://{advert_host}/advert.html" width="760" height="160"></iframe>')
    with open(template, "w", encoding="cp1252") as page:
        page.write(text.replace(anchor, own + anchor))
    qenpack = os.path.join(args.build_dir, "tools", "qenpack", "qenpack")
    output = os.path.join(folder, "DogTraining.qen")
    subprocess.run(["sh", os.path.join(examples, "build-demo.sh"), qenpack, output], check=True,
                   stdout=subprocess.DEVNULL)
    return output


def install_tool(runtime, marker):
    """A program of the package's in the work folder, which leaves a mark when it runs."""
    tool = os.path.join(runtime.work_folder(), "tool.exe")
    with open(tool, "w") as script:
        script.write(f'#!/bin/sh\necho ran >> "{marker}"\n')
    os.chmod(tool, 0o755)
    return tool


def nothing_happened(runtime, marker, where):
    time.sleep(1.5)  # time for a program, a dialog or the browser to come
    check(not os.path.exists(marker), f"{where}: a program started")
    check(only_the_main_window(runtime), f"{where}: a dialog opened")
    check(runtime.process.poll() is None, f"{where}: the program ended")


def click(runtime, role, name):
    runtime.click_with_pointer(runtime.find(role, name))


def scenario(args):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), AdvertHost)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    advert_host = f"127.0.0.1:{server.server_port}"
    try:
        with session(args, "advert_frames") as runtime, feedsim(args, runtime):
            package = build_package_with_advert(args, runtime.root, advert_host)
            lum = package[:-4] + ".lum"
            marker = os.path.join(runtime.root, "tool-ran.txt")
            runtime.extra_environment["QEN_ADVERT_HOST"] = advert_host
            runtime.extra_environment["QEN_LAUNCH_ADDRESS"] = LAUNCH
            runtime.start_on_help_page(package)
            wait_until(lambda: "done" in Advert.tries, "the advert on the help page to try its navigations")
            Advert.work_folder = runtime.work_folder()
            tool = install_tool(runtime, marker)

            # Every page carries the advert; on this one it knows the work folder.
            Advert.tries.clear()
            runtime.click_link("Notepad")
            runtime.wait_for_page_text(NOTEPAD_TEXT)
            wait_until(lambda: "done" in Advert.tries, "the advert to try every navigation")
            check(len(Advert.tries) == 7, f"the advert left its frame: it tried only {Advert.tries}")
            nothing_happened(runtime, marker, "the advert's own navigations")
            check(NOTEPAD_TEXT in runtime.page_text(), "the advert took the window elsewhere")
            runtime.screenshot("after-the-advert")

            # Clicked: a window asked for every way, the advertiser's link and launch links.
            for role, name in (("push button", "Open a document window"), ("push button", "Open a window"),
                               ("link", "A new tab"), ("link", "The advertiser"),
                               ("link", "Run the tool from the advert"), ("push button", "The tool in a window"),
                               ("push button", "A diary page in a window")):
                click(runtime, role, name)
                nothing_happened(runtime, marker, f"a click on '{name}'")
            clicked = [OUTSIDE + path for path in ("/document-window", "/window", "/new-tab", "/advertiser")]
            wait_until(lambda: runtime.opened_externally() == clicked, "the clicked addresses in the user's browser")
            check(NOTEPAD_TEXT in runtime.page_text(), "a click in the advert took the window elsewhere")

            # The program's own page, clicked, still does what it always did.
            click(runtime, "push button", "Ask for a window")
            wait_until(lambda: runtime.opened_externally() == clicked + [OUTSIDE + "/from-the-page"],
                       "the page's own window in the user's browser")
            click(runtime, "link", "Run the tool")
            wait_until(lambda: os.path.exists(marker), "the program's own launch link to start its program")
            click(runtime, "link", "The diary in a new window")
            runtime.wait_for_page_text(DIARY_TEXT)
            check(only_the_main_window(runtime), "a dialog opened")
            runtime.screenshot("own-page")

            os.remove(tool)
            check(runtime.process.poll() is None, "the program ended")
            check(runtime.close_window() == 0, "the program did not end cleanly")
            check(os.path.exists(lum), "the user data was not saved")
            data = json.loads(subprocess.run([os.path.join(args.build_dir, "tools", "qen-data", "qen-data"),
                                              "export", lum], capture_output=True, check=True).stdout)
            check(data["Playlist"] == [], f"the playlist became {data['Playlist']}")
            check(data["DiaryEntries"] == [] and data["Notes"] == [], "a note or diary entry was written")
            with open(marker) as ran:
                check(ran.read().split() == ["ran"], "the tool ran other than once, from the page")
    finally:
        server.shutdown()


if __name__ == "__main__":
    run_scenario(scenario)
