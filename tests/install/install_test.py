#!/usr/bin/env python3
"""The installed program: what `cmake --install` puts in a scratch DESTDIR,
and the Debian package cpack makes from the same build.

    install_test.py GROUP --build DIR --source DIR --version X.Y --cmake CMAKE [--cpack CPACK]

GROUP is one of
  tree      the files installed under /usr and nothing else, programs without
            a run path, the converter running from there and reading the
            icons, the desktop entry, AppStream file and icons naming each other
  validate  desktop-file-validate and appstreamcli on the installed files
  man       both manual pages render without warnings, and the converter's
            page names every command and option of its --help
  deb       the package cpack makes: its control fields, the same files as
            the installation, and its converter running

Exit status 0 when every check passed, 1 after listing the failed ones, 77
(which ctest counts as skipped) when a tool the group needs is missing.
"""

import argparse
import configparser
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

APP_ID = "io.github.tessaline.Tessaline"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
PROGRAMS = ("tessaline", "tessaline-cli")

# Everything installed, relative to the prefix.
INSTALLED = {
    "bin/tessaline",
    "bin/tessaline-cli",
    f"share/applications/{APP_ID}.desktop",
    f"share/metainfo/{APP_ID}.metainfo.xml",
    "share/icons/hicolor/scalable/apps/tessaline.svg",
    *(f"share/icons/hicolor/{n}x{n}/apps/tessaline.png" for n in ICON_SIZES),
    "share/man/man1/tessaline.1",
    "share/man/man1/tessaline-cli.1",
}
MAN_PAGES = ("share/man/man1/tessaline.1", "share/man/man1/tessaline-cli.1")

SKIP = 77


class Checks:
    def __init__(self):
        self.failures = []

    def check(self, ok, what):
        print(("ok    " if ok else "FAIL  ") + what)
        if not ok:
            self.failures.append(what)
        return ok


def need(*tools):
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        print(f"skipped: {', '.join(missing)} not installed (script/setup installs it)")
        sys.exit(SKIP)


def run(args, **kwargs):
    return subprocess.run([str(a) for a in args], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=120, **kwargs)


def install(opts, scratch):
    """Installs the build into scratch/root with the prefix /usr; gives root/usr."""
    root = pathlib.Path(scratch) / "root"
    result = run([opts.cmake, "--install", opts.build, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=str(root)))
    if result.returncode != 0:
        sys.exit(f"cmake --install failed:\n{result.stdout}{result.stderr}")
    return root / "usr"


def files_under(top):
    return {p.relative_to(top).as_posix() for p in pathlib.Path(top).rglob("*") if not p.is_dir()}


def run_path_entries(binary):
    """The RPATH and RUNPATH entries of an ELF file's dynamic section."""
    dynamic = run(["readelf", "-d", binary]).stdout
    return [line.strip() for line in dynamic.splitlines() if "(RPATH)" in line or "(RUNPATH)" in line]


def desktop_entry(path):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str  # keys are case-sensitive
    entry.read(path, encoding="utf-8")
    return entry["Desktop Entry"]


def converter_help(converter):
    return run([converter, "--help"], env=dict(os.environ, LC_ALL="C"))


def test_tree(opts, scratch):
    need("readelf")
    c = Checks()
    usr = install(opts, scratch)
    root = usr.parent
    c.check(files_under(root) == {"usr/" + f for f in INSTALLED},
            f"installed exactly the expected files (missing {sorted(INSTALLED - files_under(usr))}, "
            f"extra {sorted(files_under(root) - {'usr/' + f for f in INSTALLED})})")
    for program in PROGRAMS:
        binary = usr / "bin" / program
        if c.check(binary.is_file() and os.access(binary, os.X_OK), f"bin/{program} is an executable"):
            entries = run_path_entries(binary)
            c.check(not entries, f"bin/{program} has no RPATH or RUNPATH {entries}")

    converter = usr / "bin" / "tessaline-cli"
    shown = converter_help(converter)
    c.check(shown.returncode == 0 and "tessaline-cli dimgrob" in shown.stdout and not shown.stderr,
            f"the installed tessaline-cli --help exits 0 with the usage on standard output "
            f"(status {shown.returncode}, stderr {shown.stderr!r})")

    # Each PNG is a picture of its folder's size: the installed converter
    # reads it and states the size in the statement's header.
    for n in ICON_SIZES:
        png = usr / f"share/icons/hicolor/{n}x{n}/apps/tessaline.png"
        made = run([converter, "dimgrob", png])
        c.check(made.returncode == 0 and made.stdout.startswith(f"DIMGROB_P(G?, {n}, {n}, {{"),
                f"the {n}x{n} icon reads as a {n} x {n} picture ({made.stderr.strip() or made.stdout[:30]!r})")

    # The desktop entry, the AppStream file and the icons name each other.
    entry = desktop_entry(usr / f"share/applications/{APP_ID}.desktop")
    program = entry.get("Exec", "").split()[0] if entry.get("Exec", "").split() else ""
    c.check(program in PROGRAMS and (usr / "bin" / program).is_file(),
            f"the desktop entry starts an installed program ({entry.get('Exec')!r})")
    c.check(entry.get("Exec", "").split()[1:] == ["%f"], "the desktop entry passes one file, as the editor takes")
    icon = entry.get("Icon", "")
    c.check((usr / f"share/icons/hicolor/scalable/apps/{icon}.svg").is_file() and all(
        (usr / f"share/icons/hicolor/{n}x{n}/apps/{icon}.png").is_file() for n in ICON_SIZES),
        f"the desktop entry's icon {icon!r} is installed in every size")

    component = ET.parse(usr / f"share/metainfo/{APP_ID}.metainfo.xml").getroot()
    c.check(component.findtext("id") == APP_ID, "the AppStream id is the application's id")
    launchable = component.findtext("launchable[@type='desktop-id']")
    c.check((usr / "share/applications" / (launchable or "-")).is_file(),
            f"the AppStream launchable {launchable!r} is the installed desktop entry")
    binaries = [b.text for b in component.findall("provides/binary")]
    c.check(sorted(binaries) == sorted(PROGRAMS) and all((usr / "bin" / b).is_file() for b in binaries),
            f"the AppStream file provides the installed programs {binaries}")
    releases = [r.get("version") for r in component.findall("releases/release")]
    c.check(releases[:1] == [opts.version], f"the newest AppStream release {releases[:1]} is the project's {opts.version}")
    for image in component.iterfind("screenshots/screenshot/image"):
        # The address is the repository's copy of the picture.
        shown_file = re.sub(r"^https://[^/]+/[^/]+/[^/]+/[^/]+/", "", image.text or "")
        c.check((opts.source / shown_file).is_file(), f"the screenshot {image.text} is in the repository as {shown_file}")
    return c


def test_validate(opts, scratch):
    need("desktop-file-validate", "appstreamcli")
    c = Checks()
    usr = install(opts, scratch)
    desktop = usr / f"share/applications/{APP_ID}.desktop"
    result = run(["desktop-file-validate", desktop])
    output = (result.stdout + result.stderr).strip()
    c.check(result.returncode == 0 and not output, f"desktop-file-validate has nothing to say: {output!r}")
    metainfo = usr / f"share/metainfo/{APP_ID}.metainfo.xml"
    for command in (["validate", "--no-net", "--strict", metainfo],
                    # The installed tree as a whole: the AppStream file with
                    # its desktop entry and its icons.
                    ["validate-tree", "--no-net", "--strict", usr.parent]):
        result = run(["appstreamcli", *command])
        c.check(result.returncode == 0, f"appstreamcli {command[0]} --no-net --strict passes:\n"
                f"{result.stdout}{result.stderr}".rstrip())
    return c


def test_man(opts, scratch):
    need("groff", "man", "lexgrog")
    c = Checks()
    usr = install(opts, scratch)
    quiet_pager = dict(os.environ, MANPAGER="cat", PAGER="cat", MANWIDTH="80", LC_ALL="C.UTF-8")
    for page in MAN_PAGES:
        name = pathlib.Path(page).name
        for command in (["groff", "-man", "-ww", "-Tutf8", usr / page],
                        ["man", "--warnings", "-l", usr / page]):
            result = run(command, env=quiet_pager)
            c.check(result.returncode == 0 and result.stdout.strip() and not result.stderr,
                    f"{command[0]} renders {name} without warnings: {result.stderr.strip()!r}")
        # The NAME section in the form whatis and apropos read.
        result = run(["lexgrog", usr / page])
        c.check(result.returncode == 0 and " - " in result.stdout,
                f"lexgrog reads the NAME section of {name}: {result.stdout.strip()!r}")

    # Every command and option of the converter's --help is in its page,
    # rendered on one long line so that no word is broken.
    usage = converter_help(usr / "bin/tessaline-cli").stdout
    commands = set(re.findall(r"^\s*tessaline-cli (\w+)", usage, re.MULTILINE))
    options = set(re.findall(r"(?<![\w-])(--?[a-z][\w-]*)", usage))
    page = run(["groff", "-man", "-Tascii", "-P-cbou", "-rLL=1000n", "-rHY=0", usr / "share/man/man1/tessaline-cli.1"])
    words = set(re.findall(r"[\w-]+", page.stdout))
    c.check(len(commands) >= 3 and len(options) >= 4, f"read the commands {sorted(commands)} and options "
            f"{sorted(options)} from --help")
    missing = sorted((commands | options) - words)
    c.check(not missing, f"tessaline-cli(1) documents every command and option of --help (missing {missing})")
    return c


def test_deb(opts, scratch):
    need("dpkg-deb", "dpkg-shlibdeps", "dpkg", "readelf")
    c = Checks()
    if opts.cpack is None:
        sys.exit("the deb group needs --cpack")
    out = pathlib.Path(scratch) / "package"
    made = run([opts.cpack, "-G", "DEB", "--config", opts.build / "CPackConfig.cmake", "-B", out], cwd=opts.build)
    debs = sorted(out.glob("*.deb"))
    if not c.check(made.returncode == 0 and len(debs) == 1, f"cpack makes one .deb: {[d.name for d in debs]}"):
        print(made.stdout + made.stderr)
        return c
    deb = debs[0]
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    c.check(deb.name == f"tessaline_{opts.version}_{arch}.deb", f"the package file is named {deb.name}")

    def field(name):
        return run(["dpkg-deb", "-f", deb, name]).stdout.strip()

    for name, expected in (("Package", "tessaline"), ("Version", opts.version), ("Architecture", arch),
                           ("Section", "graphics")):
        c.check(field(name) == expected, f"{name}: {field(name)!r} is {expected!r}")
    c.check(re.fullmatch(r"[^<>]+ <[^@<>\s]+@[^@<>\s]+>", field("Maintainer")) is not None,
            f"Maintainer: {field('Maintainer')!r} is a name and an address")
    description = field("Description").splitlines()
    c.check(len(description) > 1 and description[0].strip(), "Description: a summary line and a longer text")

    depends = [d.strip().split()[0] for d in field("Depends").split(",") if d.strip()]
    # libc6 and the Qt libraries come only from dpkg-shlibdeps reading the
    # programs; the Qt platform plugins are named by hand.
    for package in ("libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "qt6-qpa-plugins"):
        c.check(package in depends, f"Depends names {package}: {field('Depends')}")

    listing = run(["dpkg-deb", "-c", deb]).stdout.splitlines()
    packaged = {line.split()[-1].removeprefix("./") for line in listing if not line.startswith("d")}
    c.check(packaged == {"usr/" + f for f in INSTALLED}, f"the package holds the installed files "
            f"(missing {sorted({'usr/' + f for f in INSTALLED} - packaged)}, extra {sorted(packaged - {'usr/' + f for f in INSTALLED})})")

    unpacked = pathlib.Path(scratch) / "unpacked"
    run(["dpkg-deb", "-x", deb, unpacked])
    for program in PROGRAMS:
        entries = run_path_entries(unpacked / "usr/bin" / program)
        c.check(not entries, f"the packaged {program} has no RPATH or RUNPATH {entries}")
    shown = converter_help(unpacked / "usr/bin/tessaline-cli")
    c.check(shown.returncode == 0 and "tessaline-cli dimgrob" in shown.stdout,
            f"the packaged tessaline-cli --help runs (status {shown.returncode})")
    return c


GROUPS = {"tree": test_tree, "validate": test_validate, "man": test_man, "deb": test_deb}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("group", choices=GROUPS)
    parser.add_argument("--build", type=pathlib.Path, required=True)
    parser.add_argument("--source", type=pathlib.Path, required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--cpack")
    opts = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix=f"tessaline-install-{opts.group}-") as scratch:
        checks = GROUPS[opts.group](opts, scratch)
    if checks.failures:
        print(f"\n{len(checks.failures)} check(s) failed:\n  " + "\n  ".join(f.splitlines()[0] for f in checks.failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
