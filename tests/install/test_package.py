"""The Debian package (what `make package` makes, here from this build folder): its Depends name the
libraries the programs link (computed by dpkg-shlibdeps) and what they start, and it holds the installed
layout: both program folders, the commands, the desktop entries, icons and metadata, the copyright file,
the changelog and the manual pages; lintian finds no error and no warning in it."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "desktop"))
from desktop import run  # noqa: E402

BUILD = os.environ["QUORIN_BUILD_DIR"]
WITH_PREVIEW = os.environ.get("QUORIN_WITH_PREVIEW") == "1"


def test_package():
    if not shutil.which("dpkg-shlibdeps"):
        print("SKIP: dpkg-shlibdeps is missing (dpkg-dev)")
        sys.exit(77)
    out = tempfile.mkdtemp(prefix="quorin-package.")
    try:
        r = subprocess.run(["cpack", "-G", "DEB", "-B", out], cwd=BUILD,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        assert r.returncode == 0, "cpack failed:\n" + r.stdout[-3000:]
        debs = [f for f in os.listdir(out) if f.startswith("quorin_") and f.endswith(".deb")]
        assert len(debs) == 1, "no quorin_*.deb in %s" % os.listdir(out)
        deb = os.path.join(out, debs[0])

        def field(name):
            return subprocess.run(["dpkg-deb", "-f", deb, name], stdout=subprocess.PIPE, text=True).stdout.strip()
        assert field("Package") == "quorin"
        depends = [d.strip().split(" ")[0] for d in field("Depends").split(",")]
        wanted = ["libqt6core6", "libqt6widgets6", "libqt6network6", "libqscintilla2-qt6-15", "libsqlite3-0",
                  "libhunspell-1.7-0", "libtidy5deb1", "tidy", "qt6-qpa-plugins"]
        wanted += ["libqt6webenginewidgets6"] if WITH_PREVIEW else []
        missing = [w for w in wanted if w not in depends]
        assert not missing, "Depends lacks %s: %s" % (missing, depends)
        assert any(d.startswith("libicu") for d in depends), "Depends lacks ICU: %s" % depends

        listing = subprocess.run(["dpkg-deb", "-c", deb], stdout=subprocess.PIPE, text=True).stdout
        names = {line.split()[5].lstrip(".") for line in listing.splitlines()}
        for path in ("/usr/bin/quorin", "/usr/bin/mirex2", "/usr/lib/quorin/quorin", "/usr/lib/mirex2/mirex2",
                     "/usr/lib/quorin/quorinvalidatorliteV90.so", "/usr/lib/quorin/quorinvalidator.so",
                     "/usr/lib/quorin/httpclient.so", "/usr/lib/quorin/validator/default.qvcfg",
                     "/usr/share/applications/org.orvane.quorin.desktop",
                     "/usr/share/applications/org.orvane.mirex2.desktop",
                     "/usr/share/metainfo/org.orvane.quorin.metainfo.xml",
                     "/usr/share/icons/hicolor/scalable/apps/org.orvane.mirex2.svg",
                     "/usr/share/icons/hicolor/48x48/apps/org.orvane.quorin.png"):
            assert path in names, "the package lacks " + path
        assert "/usr/bin/quorin -> ../lib/quorin/quorin" in listing, "bin/quorin is no link into its folder"
        for path in ("/usr/share/doc/quorin/copyright", "/usr/share/doc/quorin/changelog.gz",
                     "/usr/share/man/man1/quorin.1.gz", "/usr/share/man/man1/mirex2.1.gz"):
            assert path in names, "the package lacks " + path

        # Debian's own checker finds no error and no warning (its notes and hints are not counted).
        assert shutil.which("lintian"), "lintian is missing (scripts/install-deps installs it)"
        r = subprocess.run(["lintian", "--tag-display-limit", "0", deb], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True)
        print("lintian:\n" + (r.stdout.strip() or "(no tags)"))
        bad = [line for line in r.stdout.splitlines() if line.startswith(("E:", "W:"))]
        assert not bad, "lintian reports:\n" + "\n".join(bad)
    finally:
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    run([test_package])
