#!/usr/bin/env bash
# Shows the update check end to end on this machine, without the maker's
# server: a scratch copy of the built program (version 1.0.0), a package of
# "version 1.1.0" with its SHA-256, three tampered packages, and a web server
# on the loopback interface serving them. Needs a build (scripts/run.sh or
# cmake --build build) and python3.
#
#   bash scripts/update-demo.sh [BUILD_DIR]
#
# Then follow the printed steps: the window offers 1.1.0 with its change log,
# downloads, verifies and installs it into the scratch copy and restarts; the
# tampered manifests show each refusal. Ctrl+C stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
stage="$PWD/$build/stage"
demo=${MARLO_UPDATE_DEMO_DIR:-/tmp/marlo-update-demo}
port=${MARLO_UPDATE_DEMO_PORT:-8765}
if [ ! -x "$stage/marloservo3" ]; then
  echo "No build in $stage: build first (cmake -S . -B $build && cmake --build $build)." >&2
  exit 1
fi

rm -rf "$demo"
mkdir -p "$demo/program" "$demo/server"
cp -a "$stage/." "$demo/program/"

python3 - "$demo" "$port" <<'PY'
import hashlib, json, os, stat, sys, zipfile

demo, port = sys.argv[1], int(sys.argv[2])
program, server = os.path.join(demo, "program"), os.path.join(demo, "server")
base = "http://127.0.0.1:%d" % port
changelog = ("# MarloServo3 1.1.0\n\n## New\n\n- The scope starts faster.\n"
             "- Update packages are checked against their SHA-256.\n")

def add_file(z, name, data, mode=0o644):
    info = zipfile.ZipInfo(name)
    info.external_attr = (stat.S_IFREG | mode) << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    z.writestr(info, data)

def add_link(z, name, target):
    info = zipfile.ZipInfo(name)
    info.external_attr = (stat.S_IFLNK | 0o777) << 16
    z.writestr(info, target)

def write_package(path, extra):
    with zipfile.ZipFile(path, "w") as z:
        for root, _, files in os.walk(program):
            for f in files:
                full = os.path.join(root, f)
                rel = os.path.relpath(full, program)
                if rel == os.path.join("sys", "sys.ini"):
                    continue
                with open(full, "rb") as fh:
                    add_file(z, rel, fh.read(), os.stat(full).st_mode & 0o777)
        add_file(z, "changelog/1.1.0.md", changelog)
        extra(z)

def sha256(path):
    with open(path, "rb") as fh:
        return hashlib.sha256(fh.read()).hexdigest()

def manifest(folder, package, digest):
    os.makedirs(os.path.join(server, folder), exist_ok=True)
    entry = {"latest-version": "1.1.0", "download-url": "%s/%s" % (base, package),
             "open-url": "", "changelog": changelog, "mandatory-update": False, "sha256": digest}
    with open(os.path.join(server, folder, "updates.json"), "w") as fh:
        json.dump({"updates": {"linux": entry}}, fh, indent=2)

good = os.path.join(server, "MarloServo3-1.1.0.zip")
write_package(good, lambda z: None)
manifest(".", "MarloServo3-1.1.0.zip", sha256(good))

# Altered after its checksum was published.
tampered = os.path.join(server, "tampered.zip")
with open(good, "rb") as src, open(tampered, "wb") as dst:
    dst.write(src.read() + b"appended by someone else")
manifest("tampered", "tampered.zip", sha256(good))

# Checksums match, the contents try to leave the program folder.
write_package(os.path.join(server, "traversal.zip"), lambda z: add_file(z, "../escaped.txt", "outside"))
manifest("traversal", "traversal.zip", sha256(os.path.join(server, "traversal.zip")))
write_package(os.path.join(server, "link.zip"), lambda z: add_link(z, "changelog/escaped", "../../escaped.txt"))
manifest("link", "link.zip", sha256(os.path.join(server, "link.zip")))
PY

ini="$demo/program/sys/sys.ini"
# The scratch copy is version 1.0.0 and asks the loopback server.
python3 - "$ini" "http://127.0.0.1:$port/updates.json" <<'PY'
import configparser, sys
path, url = sys.argv[1], sys.argv[2]
config = configparser.ConfigParser(interpolation=None)
config.optionxform = str
config.read(path, encoding="utf-8")
if not config.has_section("Update"):
    config.add_section("Update")
config["Update"].update({"moduleVersion": "1.0.0", "skipVersion": "0.0.0", "autoCheck": "1", "url": url})
with open(path, "w", encoding="utf-8") as fh:
    config.write(fh, space_around_delimiters=False)
PY

cat <<TXT
Scratch program (version 1.0.0): $demo/program
Loopback update server:          http://127.0.0.1:$port/  (files in $demo/server)

In another terminal:
  cd $demo/program && ./marloservo3
      The window offers 1.1.0 with its change log ("Remote Update"); "Update" downloads the
      package, says it is verified, installs it into $demo/program and restarts the program.
  cd $demo/program && ./marlo-cli update-check
      The same check without a window (exit status 10: a newer version is offered).
Tampered packages (each refused, the program folder stays as it was):
  cd $demo/program && ./marlo-cli update-check --install --url http://127.0.0.1:$port/tampered/updates.json
  cd $demo/program && ./marlo-cli update-check --install --url http://127.0.0.1:$port/traversal/updates.json
  cd $demo/program && ./marlo-cli update-check --install --url http://127.0.0.1:$port/link/updates.json
  (or write one of these addresses as url= under [Update] in $ini and use Help > Check Update)

Serving until Ctrl+C.
TXT
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$demo/server"
