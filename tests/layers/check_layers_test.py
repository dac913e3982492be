"""The layer check against small trees: each case is one file with one include."""

import importlib.util
import tempfile
import unittest
from pathlib import Path

_script = Path(__file__).resolve().parents[2] / "scripts" / "check-layers.py"
_spec = importlib.util.spec_from_file_location("check_layers", _script)
check_layers = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_layers)

# (file of src/, header it includes, whether the check passes)
CASES = [
    ("net/url.cpp", "common/result.h", True),
    ("common/fatal.cpp", "net/url.h", False),
    ("net/http.h", "manifest/manifest.h", False),
    ("assets/window_origin.h", "shell/window_entry.h", True),
    ("assets/local_origin.h", "shell/webview_bridge.h", False),
    ("assets/local_origin.h", "manifest/manifest.h", False),
    ("bridge/webview_context.h", "assets/local_scheme.h", True),
    ("bridge/dispatch.cpp", "assets/local_origin.h", False),
    ("assets/asset_table.cpp", "bridge/glob.h", False),
    ("manifest/icon_win32.cpp", "shell/win32/unique_handle.h", True),
    ("manifest/icon_win32.cpp", "shell/win32/main_window.h", False),
    ("shell/window_entry.h", "manifest/manifest.h", False),
    ("shell/win32/text.cpp", "shell/win32/app.h", False),
    ("manifest/constants.h", "duvrel/build_config.h", True),
    ("net/url.cpp", "duvrel/builtin_asset_data.h", False),
    ("devtools/message.cpp", "bridge/json_reader.h", False),
    ("devtools/message.cpp", "net/url.h", True),
    ("shell/webview_bridge.cpp", "devhost/host.h", False),
    ("devhost/host.cpp", "shell/webview_bridge.h", True),
    ("net/url.cpp", "nowhere/thing.h", False),
    ("elsewhere/thing.cpp", "common/result.h", False),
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


if __name__ == "__main__":
    unittest.main()
