"""Debian's nginx runs the gateway's nginx configuration as it is installed, untouched, in
front of qen-gateway on the port it names and a fake video service: a repeated request is
answered from nginx's cache whatever Host it names, a range request gets the whole answer,
and a flood from one address is refused with 429 without reaching the gateway. As root it
also checks the deployment the README describes: the file copied into Debian's own
/etc/nginx/conf.d passes `nginx -t` with the distribution's nginx.conf.

Everything runs in a private mount and network namespace, so the file's own paths and
ports (/var/lib/nginx/..., port 80, the gateway on 8766) can be used as written: tmpfs
is mounted over the folders nginx writes, and the host's network and files are not
touched. Without namespaces the test is skipped."""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fake_video_service import FakeVideoService  # noqa: E402

SKIP = 77
INSIDE = "QEN_NGINX_TEST_INSIDE"
HOST = "videos.example.com"
TERM = "mars-lasers"


def find_nginx():
    return shutil.which("nginx") or ("/usr/sbin/nginx" if os.path.exists("/usr/sbin/nginx") else None)


def enter_namespaces():
    """Runs this script again inside new mount and network namespaces (as root, or as a
    user's root in a user namespace); gives its exit code, or None when there are none."""
    command = ["unshare", "--mount", "--net", "--fork"]
    if os.geteuid() != 0:
        command += ["--user", "--map-root-user"]
    probe = subprocess.run(command + ["true"], capture_output=True)
    if probe.returncode != 0:
        return None
    environment = dict(os.environ, **{INSIDE: "real-root" if os.geteuid() == 0 else "user-namespace"})
    return subprocess.run(command + [sys.executable] + sys.argv, env=environment).returncode


def run(command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


def private_folder(path):
    """A fresh, empty tmpfs over the folder at `path`, seen by this namespace only. Nothing
    is made on the machine: a folder that is not there is a fault of the configuration."""
    if not os.path.isdir(path):
        raise SystemExit(path + " does not exist here, so nginx cannot make its folders in it")
    run(["mount", "-t", "tmpfs", "-o", "mode=755", "tmpfs", path])


def request(path, host=HOST, headers=None):
    """(status, headers, body) of a GET through nginx on port 80."""
    ask = urllib.request.Request("http://127.0.0.1" + path, headers=dict({"Host": host}, **(headers or {})))
    try:
        with urllib.request.urlopen(ask, timeout=10) as answer:
            return answer.status, dict(answer.headers), answer.read()
    except urllib.error.HTTPError as error:
        return error.code, dict(error.headers), error.read()


def wait_for(url):
    for _ in range(200):
        try:
            urllib.request.urlopen(url, timeout=1)
            return
        except urllib.error.HTTPError:
            return  # an answer, if not a page
        except OSError:
            time.sleep(0.05)
    raise SystemExit("nothing answers at " + url)


def check_stock_deployment(nginx, config):
    """As the README says: the file in /etc/nginx/conf.d, Debian's nginx.conf, nginx -t."""
    for folder in ("/etc/nginx/conf.d", "/run", "/var/log/nginx"):
        private_folder(folder)
    target = "/etc/nginx/conf.d/qen-gateway.conf"
    open(target, "w").close()
    run(["mount", "--bind", config, target])
    checked = subprocess.run([nginx, "-t"], capture_output=True, text=True)
    if checked.returncode != 0:
        raise SystemExit("nginx -t fails with the file in /etc/nginx/conf.d:\n" + checked.stderr)


def outer_config(folder, config):
    """An nginx.conf of this test's own (pid, logs, temporary folders) around the file."""
    temp = "\n".join("    %s_temp_path %s/%s;" % (kind, folder, kind)
                     for kind in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
    path = os.path.join(folder, "nginx.conf")
    with open(path, "w") as f:
        f.write("user root;\nworker_processes 1;\ndaemon off;\npid %s/nginx.pid;\nerror_log %s/error.log;\n"
                "events {}\nhttp {\n    access_log off;\n%s\n    include %s;\n}\n" % (folder, folder, temp, config))
    return path


def inside(args):
    nginx = find_nginx()
    config = os.path.abspath(args.config)
    text = open(config).read()
    for expected in ("listen 80;", "server 127.0.0.1:8766;"):
        if expected not in text:
            raise SystemExit("the nginx configuration no longer holds: " + expected)
    cache_path = re.search(r"proxy_cache_path\s+(\S+)", text).group(1)
    run(["ip", "link", "set", "lo", "up"])
    private_folder(os.path.dirname(cache_path))
    if os.environ[INSIDE] == "real-root":
        check_stock_deployment(nginx, config)

    folder = tempfile.mkdtemp(prefix="qen-nginx-")
    service = FakeVideoService()
    gateway = server = None
    try:
        with open(os.path.join(folder, "terms"), "w") as f:
            f.write(TERM + "\n")
        gateway = subprocess.Popen([args.gateway, "--source", "invidious", "--instance", service.invidious(),
                                    "--terms", folder + "/terms", "--public-url", "http://" + HOST,
                                    "--cache-dir", folder + "/gateway-cache"],
                                   stdout=subprocess.PIPE, text=True)
        gateway_address = gateway.stdout.readline().strip()
        if gateway_address != "http://127.0.0.1:8766":
            raise SystemExit("the gateway did not start on the port the configuration names: " + gateway_address)
        server = subprocess.Popen([nginx, "-e", folder + "/error.log", "-p", folder, "-c",
                                   outer_config(folder, config)])
        wait_for("http://127.0.0.1/")

        def gateway_status():
            with urllib.request.urlopen(gateway_address + "/status", timeout=10) as answer:
                return json.loads(answer.read())

        path = "/feeds/api/videos?q=%s&start-index=1&max-results=50&v=2&format=5&orderby=viewCount" % TERM
        status, headers, first = request(path)
        assert status == 200 and first.startswith(b"<?xml"), (status, first[:80])
        assert headers.get("X-Cache-Status") == "MISS", headers
        assert headers.get("Cache-Control", "").startswith("public, max-age="), headers
        # Another spelling of the host, and a range of the answer: the same whole answer
        # from nginx's cache.
        for host, extra in ((HOST + ":80", {}), (HOST, {"Range": "bytes=0-10," * 200 + "0-10"})):
            status, headers, again = request(path, host, extra)
            assert status == 200 and headers.get("X-Cache-Status") == "HIT", (host, status, headers)
            assert again == first
        counts = gateway_status()
        assert counts["cache_misses"] == 1 and counts["requests"] == 2, counts  # with this one
        status, _, _ = request("/status")
        assert status == 200, status

        # A flood of requests for terms the gateway does not serve: past the burst nginx
        # answers 429 itself, and only the requests it let through reach the gateway.
        before = gateway_status()["requests"]
        answers = [request(path.replace(TERM, "flood-%d" % i))[0] for i in range(80)]
        refused = answers.count(429)
        assert refused > 0 and set(answers) <= {404, 429}, answers
        reached = gateway_status()["requests"] - before - 1  # the status request itself
        assert reached == answers.count(404), (reached, answers)
        print("nginx ran the installed configuration: cached answers for every Host, whole answers for "
              "ranges, %d of 80 flooding requests refused before the gateway" % refused)
        return 0
    finally:
        for process in (server, gateway):
            if process:
                process.terminate()
                process.wait(timeout=10)
        service.stop()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--gateway", required=True)
    parser.add_argument("--config", required=True)
    args = parser.parse_args()
    if not find_nginx():
        print("nginx is not installed (scripts/install-deps.sh installs nginx-light)")
        return SKIP
    if os.environ.get(INSIDE):
        return inside(args)
    code = enter_namespaces()
    if code is None:
        print("no private mount and network namespace can be made here (unshare)")
        return SKIP
    return code


if __name__ == "__main__":
    sys.exit(main())
