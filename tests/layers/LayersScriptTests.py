#!/usr/bin/env python3
"""scripts/layers against small trees: each fault the layering test must catch, caught, and the
allowlist rewrite that only shrinks. Run by CTest (layering_script)."""

import pathlib
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "layers"
RANKS = pathlib.Path(__file__).resolve().parent / "Ranks.cmake"

FILES = {
    "tests/layers/Faces.cmake": "set(FACE_world Items.h)\nset(FACE_ui Gump.h)\n",
    "tests/layers/UpwardIncludes.txt": "# header\n\nsrc/world/Items.cpp -> ui/Gump.h  # the world opens windows\n",
    "tests/layers/MutableExterns.txt": "# header\n\nsrc/world/Items.h: ItemCount\n",
    "src/core/Placeholder.h": '#define VELMORA_PLACEHOLDER(owner) static_assert(sizeof(owner) > 1)\n',
    "src/core/Text.h": "#pragma once\nextern const int kLimit;\nextern const char* const kNames[3];\n",
    "src/world/Items.h": '#pragma once\n#include "core/Text.h"\nextern int ItemCount;\n',
    "src/world/Items.cpp": '#include "world/Items.h"\n#include "ui/Gump.h"\n',
    "src/ui/Gump.h": '#pragma once\n#include "world/Items.h"\n',
    "src/ui/Gump.cpp": '#include "ui/Gump.h"\nvoid OpenHelp() { VELMORA_PLACEHOLDER("help"); }\n',
    "docs/architecture.md": textwrap.dedent("""\
        # Notes
        <!-- include-diagram -->
        <!-- /include-diagram -->
        <!-- placeholders -->
        - `src/ui/Gump.cpp`: help
        <!-- /placeholders -->
        <!-- built -->
        - `journal`: gumps/interaction/Journal
        <!-- /built -->
        """),
}


class LayersScript(unittest.TestCase):
    def setUp(self):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="velmora-layers-"))
        self.addCleanup(shutil.rmtree, self.root)
        for name, text in FILES.items():
            self.write(name, text)
        shutil.copy(RANKS, self.root / "tests/layers/Ranks.cmake")
        self.assertEqual(self.run_script("--diagram").returncode, 0)

    def write(self, name, text):
        path = self.root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)

    def append(self, name, text):
        self.write(name, (self.root / name).read_text() + text)

    def run_script(self, *args):
        return subprocess.run([sys.executable, str(SCRIPT), "--root", str(self.root), *args],
                              capture_output=True, text=True)

    def test_a_tree_that_keeps_its_layering_passes(self):
        result = self.run_script("--check")
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_each_fault_fails_the_check_and_is_named(self):
        cases = [
            ("an unlisted upward include", "src/world/Walk.cpp", '#include "ui/Gump.h"\n',
             "src/world/Walk.cpp: includes ui/Gump.h, which is above it"),
            ("a sideways include (the order is total)", "src/net/Send.cpp", '#include "graphics/Art.h"\n',
             "src/net/Send.cpp: includes graphics/Art.h, which is above it"),
            ("a header outside the face", "src/ui/Bar.cpp", '#include "world/Hidden.h"\n',
             "which is not in the face of world/"),
            ("an include of app", "src/login/Flow.cpp", '#include "app/Main.h"\n',
             "nothing may include app/"),
            ("an include by a relative path, up", "src/world/Walk.cpp", '#include "../ui/Gump.h"\n',
             "src/world/Walk.cpp: includes ../ui/Gump.h by a relative path"),
            ("an include by a relative path, down", "src/ui/Bar.cpp", '#include "../world/Items.h"\n',
             "src/ui/Bar.cpp: includes ../world/Items.h by a relative path"),
            ("a new mutable extern", "src/ui/Gump.h", "extern Gump* FocusGump;\n",
             "declares the mutable global FocusGump extern"),
            ("a new extern pointer to const data", "src/core/Text.h", "extern const char* CurrentName;\n",
             "declares the mutable global CurrentName extern"),
            ("an unlisted placeholder mark", "src/ui/Gump.cpp", 'void Tip() { VELMORA_PLACEHOLDER("tips"); }\n',
             "missing from the list:\n  src/ui/Gump.cpp: tips"),
            ("a placeholder for a built owner", "src/ui/Gump.cpp", 'void J() { VELMORA_PLACEHOLDER("journal"); }\n',
             'a placeholder waits for "journal", which docs/architecture.md lists as built'),
        ]
        for what, name, text, message in cases:
            with self.subTest(what):
                before = (self.root / name).read_text() if (self.root / name).exists() else None
                self.append(name, text) if before is not None else self.write(name, text)
                result = self.run_script("--check")
                self.assertEqual(result.returncode, 1, what)
                self.assertIn(message, result.stderr)
                if before is None:
                    (self.root / name).unlink()
                else:
                    self.write(name, before)

    def test_a_fixed_include_or_extern_leaves_a_stale_line_that_fails(self):
        self.write("src/world/Items.cpp", '#include "world/Items.h"\n')
        self.write("src/world/Items.h", '#pragma once\nint ItemCount();\n')
        result = self.run_script("--check")
        self.assertEqual(result.returncode, 1)
        self.assertIn("src/world/Items.cpp -> ui/Gump.h no longer holds", result.stderr)
        self.assertIn("src/world/Items.h: ItemCount is gone", result.stderr)
        self.assertIn("include diagram differs from the tree", result.stderr)

    def test_update_only_shrinks_the_lists_and_keeps_the_reasons(self):
        self.write("src/world/Walk.cpp", '#include "ui/Gump.h"\n')
        result = self.run_script("--update")
        self.assertEqual(result.returncode, 1, "a new upward include is not taken in silently")
        self.assertIn("not listed", result.stderr)
        self.assertNotIn("Walk.cpp", (self.root / "tests/layers/UpwardIncludes.txt").read_text())

        self.assertEqual(self.run_script("--update", "--add-new", "moved here for now").returncode, 0)
        listed = (self.root / "tests/layers/UpwardIncludes.txt").read_text()
        self.assertIn("src/world/Walk.cpp -> ui/Gump.h  # moved here for now", listed)
        self.assertIn("src/world/Items.cpp -> ui/Gump.h  # the world opens windows", listed)
        self.assertTrue(listed.startswith("# header\n"))

        self.write("src/world/Walk.cpp", "")
        self.write("src/world/Items.cpp", "")
        self.assertEqual(self.run_script("--update", "--diagram").returncode, 0)
        listed = (self.root / "tests/layers/UpwardIncludes.txt").read_text()
        self.assertNotIn("->", listed.replace("# header", ""))
        result = self.run_script("--check")
        self.assertEqual(result.returncode, 0, result.stderr)


class WindowLoops(unittest.TestCase):
    """--check-loops against libraries built from a few one-line files: a window's files may call
    each other, two windows may not, but for the loops the list still names."""

    # Status and Target call each other (StatusPackets and StatusGump are one window); the
    # journal calls the framework, which calls nothing back.
    SOURCES = {
        "gumps/character/StatusGump": "void TargetClosed(); void StatusDraw() { TargetClosed(); }",
        "gumps/character/StatusPackets": "void StatusDraw(); void StatusPacket() { StatusDraw(); }",
        "gumps/character/TargetGump": "void StatusPacket(); void TargetClosed() {} void TargetOpen() { StatusPacket(); }",
        "gumps/interaction/Journal": "void Repaint(); void JournalAdd() { Repaint(); }",
        "ui/Gump": "void Repaint() {}",
    }

    def setUp(self):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="velmora-loops-"))
        self.addCleanup(shutil.rmtree, self.root)
        (self.root / "tests/layers").mkdir(parents=True)
        shutil.copy(RANKS, self.root / "tests/layers/Ranks.cmake")
        self.build(self.SOURCES)

    def build(self, sources):
        """One library per layer, holding the objects of the sources in its folder."""
        self.libraries = []
        out = self.root / "build"
        shutil.rmtree(out, ignore_errors=True)
        out.mkdir()
        layers = [line.strip() for line in RANKS.read_text().split("VELMORA_LAYERS")[1].split(")")[0].split()]
        for layer in layers:
            objects = []
            for name, code in sources.items():
                if name.rpartition("/")[0] != layer:
                    continue
                source = self.root / "src" / (name + ".cpp")
                source.parent.mkdir(parents=True, exist_ok=True)
                source.write_text(code + "\n")
                obj = out / (source.name + ".o")
                subprocess.run(["c++", "-c", str(source), "-o", str(obj)], check=True)
                objects.append(str(obj))
            library = out / f"libvelmora_{layer.replace('/', '_')}.a"
            subprocess.run(["ar", "qc", str(library), *objects], check=True)
            self.libraries.append(str(library))

    def check(self, loops="", groups=""):
        (self.root / "tests/layers/WindowLoops.txt").write_text(loops)
        (self.root / "tests/layers/WindowGroups.txt").write_text(groups)
        return subprocess.run([sys.executable, str(SCRIPT), "--root", str(self.root), "--check-loops",
                               *self.libraries], capture_output=True, text=True)

    def test_a_loop_between_two_windows_fails_and_names_its_calls(self):
        result = self.check()
        self.assertEqual(result.returncode, 1)
        self.assertIn("the windows gumps/character/Status, gumps/character/Target call each other in a loop",
                      result.stderr)
        self.assertIn("gumps/character/StatusGump calls gumps/character/TargetGump", result.stderr)
        self.assertIn("gumps/character/TargetGump calls gumps/character/StatusPackets", result.stderr)
        self.assertNotIn("Journal", result.stderr, "a call that comes back no way is no loop")

    def test_the_files_of_one_window_may_call_each_other(self):
        result = self.check(groups="gumps/character/Bars: StatusGump StatusPackets TargetGump  # one window\n")
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_the_list_holds_the_loops_left_and_only_shrinks(self):
        status_target = "gumps/character/Status gumps/character/Target\n"
        self.assertEqual(self.check(loops=status_target).returncode, 0)

        wider = "gumps/character/Party gumps/character/Status gumps/character/Target  # before\n"
        result = self.check(loops=wider)
        self.assertEqual(result.returncode, 1)
        self.assertIn("is now only gumps/character/Status gumps/character/Target", result.stderr)

        fixed = dict(self.SOURCES, **{"gumps/character/StatusGump": "void StatusDraw() {}"})
        self.build(fixed)
        result = self.check(loops=status_target)
        self.assertEqual(result.returncode, 1)
        self.assertIn("the loop gumps/character/Status gumps/character/Target is gone", result.stderr)
        self.assertEqual(self.check().returncode, 0)

    def test_a_group_naming_no_file_is_refused(self):
        result = self.check(groups="ui/Framework: Gump Missing\n", loops="gumps/character/Status gumps/character/Target\n")
        self.assertEqual(result.returncode, 1)
        self.assertIn("ui/Missing names no file of src/", result.stderr)


if __name__ == "__main__":
    unittest.main()
