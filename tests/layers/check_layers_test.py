"""The layer check against small trees: each case is one file with one include, and the table
itself (the real tree passes; a table whose links run in a circle is refused)."""

import importlib.util
import tempfile
import unittest
from pathlib import Path

_script = Path(__file__).resolve().parents[2] / "scripts" / "check-layers.py"
_spec = importlib.util.spec_from_file_location("check_layers", _script)
check_layers = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_layers)

# (file of the tree, header it includes, whether the check passes)
CASES = [
    ("src/net/url.cpp", "common/result.h", True),
    ("src/common/fatal.cpp", "net/url.h", False),
    ("src/net/http.h", "manifest/manifest.h", False),
    ("src/assets/window_origin.h", "shell/window_entry.h", True),
    ("src/assets/local_origin.h", "shell/webview_bridge.h", False),
    ("src/assets/local_origin.h", "manifest/manifest.h", False),
    ("src/bridge/webview_context.h", "assets/local_scheme.h", True),
    ("src/bridge/dispatch.cpp", "assets/local_origin.h", False),
    ("src/assets/asset_table.cpp", "bridge/glob.h", False),
    ("src/manifest/icon_win32.cpp", "shell/win32/unique_handle.h", True),
    ("src/manifest/icon_win32.cpp", "shell/win32/main_window.h", False),
    ("src/shell/window_entry.h", "manifest/manifest.h", False),
    ("src/shell/win32/text.cpp", "shell/win32/app.h", False),
    ("src/manifest/constants.h", "duvrel/build_config.h", True),
    ("src/net/url.cpp", "duvrel/builtin_asset_data.h", False),
    ("src/devtools/message.cpp", "bridge/json_reader.h", False),
    ("src/devtools/message.cpp", "net/url.h", True),
    ("src/shell/webview_bridge.cpp", "devhost/host.h", False),
    ("src/devhost/host.cpp", "shell/webview_bridge.h", True),
    ("src/net/url.cpp", "nowhere/thing.h", False),
    ("src/elsewhere/thing.cpp", "common/result.h", False),
    # The portable shell is below the Win32 shell, and links no DevTools.
    ("src/shell/geometry.cpp", "shell/win32/main_window.h", False),
    ("src/shell/win32/main_window.cpp", "shell/geometry.h", True),
    ("src/shell/webview_bridge.cpp", "devtools/json.h", False),
    # The typed look-up of system functions sits below common; the rest of the Win32 base above.
    ("src/common/fatal_win32.cpp", "shell/win32/system_symbol.h", True),
    ("src/common/fatal_win32.cpp", "shell/win32/text.h", False),
    ("src/main.cpp", "shell/win32/app.h", True),
    # tools/ is above src/, and each tool above what it is built on.
    ("src/shell/geometry.cpp", "webview2_runtime/keys/key_event.h", False),
    ("src/devhost/host.cpp", "relay/relay.h", False),
    ("tools/relay/relay.cpp", "devhost/host.h", True),
    ("tools/webview2_runtime/objects/scale_watch.cpp", "shell/win32/dpi.h", True),
    ("tools/webview2_runtime/objects/webview.cpp", "webview2_runtime/chromium/chromium_engine.h", False),
    ("tools/webview2_runtime/chromium/page_keys.cpp", "webview2_runtime/keys/browser_keys.h", True),
    ("tools/webview2_runtime/chromium/screen_view.cpp", "webview2_runtime/chromium/chromium_engine.h", False),
    ("tools/webview2_runtime/keys/key_event.cpp", "shell/win32/text.h", False),
    ("tools/elsewhere/thing.cpp", "common/result.h", False),
]


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        for file, header, passes in CASES:
            with self.subTest(file=file, header=header), tempfile.TemporaryDirectory() as root:
                path = Path(root) / file
                path.parent.mkdir(parents=True)
                path.write_text(f'#include <string>\n  #  include "{header}"  // why\n')
                faults = check_layers.check(Path(root))
                self.assertEqual(faults == [], passes, faults)
                if not passes:
                    self.assertIn(file, faults[0])

    def test_a_header_beside_the_file_is_its_own(self):
        with tempfile.TemporaryDirectory() as root:
            folder = Path(root) / "tools/webview2_runtime/chromium"
            folder.mkdir(parents=True)
            (folder / "chromium_engine.h").write_text("")
            (folder / "page_keys.cpp").write_text('#include "chromium_engine.h"\n')
            (folder / "screen_view.cpp").write_text('#include "chromium_engine.h"\n')
            faults = check_layers.check(Path(root))
            self.assertEqual(len(faults), 1, faults)
            self.assertIn("screen_view.cpp:1: chromium_screen_view includes chromium_engine.h", faults[0])

    def test_the_tree_runs_down(self):
        self.assertEqual(check_layers.check(_script.parents[1]), [])

    def test_links_in_a_circle_are_refused(self):
        table = "a t all src/a/ b\nb t all src/b/ a\n"
        with self.assertRaisesRegex(ValueError, "circle"):
            check_layers.Table(table)
        with self.assertRaisesRegex(ValueError, "not in the table"):
            check_layers.Table("a t all src/a/ c\n")


if __name__ == "__main__":
    unittest.main()
