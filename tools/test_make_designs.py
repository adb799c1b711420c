#!/usr/bin/env python3
"""Unit tests of tools/make_designs.py: the menu layout the previews use,
the template parameters, the BMP writer, the scaling through the program's
own code and the contact sheet. Run: python3 tools/test_make_designs.py

The scaling and sheet tests need the host tool design_scale
($LUMIDOR_DESIGN_SCALE, or build/host/design_scale) and are skipped
without it; the sheet test also needs rsvg-convert and ImageMagick."""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_designs as md  # noqa: E402

ACTIONS = ["Left", "2Left", "Drag", "Middle", "Right"]
KEYS = ["Macro_A", "Macro_B", "Macro_C", "Macro_D", "Macro_E"]


class LayoutTest(unittest.TestCase):
    CASES = [
        # (layout, visible action buttons, setup shown, button size,
        #  expected positions, expected menu size)
        ("column", ACTIONS + ["Macro_A"], True, 32,
         [(2, 2), (2, 34), (2, 66), (2, 98), (2, 130), (2, 168), (2, 206)], (36, 240)),
        ("row", [], True, 30, [(8, 2)], (40, 34)),
        ("row", ACTIONS + ["Macro_A"], True, 12,
         [(2, 2), (14, 2), (26, 2), (38, 2), (50, 2), (68, 2), (86, 2)], (100, 16)),
        ("two_columns", ACTIONS + ["Macro_A"], True, 12,
         [(2, 2), (14, 2), (2, 14), (14, 14), (2, 26), (14, 26), (2, 38)], (28, 52)),
        ("two_columns", ["Left", "Macro_B"], False, 20, [(2, 2), (22, 2)], (44, 24)),
        ("column", ["Macro_C"], False, 40, [(2, 8)], (44, 50)),
    ]

    def test_layouts(self):
        for kind, names, setup, w, positions, size in self.CASES:
            with self.subTest(kind=kind, names=names, setup=setup, w=w):
                placed, got = md.layout_menu(kind, names, "Setup" if setup else None, w, KEYS, 6)
                self.assertEqual([(x, y) for _, x, y in placed], positions)
                self.assertEqual(got, size)


class ExpandTest(unittest.TestCase):
    def design(self, templates):
        d = md.Design.__new__(md.Design)
        d.name = "Test"
        d.templates = templates
        return d

    def test_values(self):
        d = self.design({"inner": '<g fill="${lit}"/>'})
        cases = [
            ('<rect fill="${a}"/>', {"a": "#123456"}, '<rect fill="#123456"/>'),
            ('${a}', {"a": "${b}", "b": "${c}", "c": "red"}, "red"),
            ('<g>${inner}</g>', {"lit": "${accent}", "accent": "#F00"}, '<g><g fill="#F00"/></g>'),
            ('no parameters', {}, 'no parameters'),
        ]
        for text, params, want in cases:
            with self.subTest(text=text):
                self.assertEqual(d.expand(text, params, "t"), want)

    def test_errors(self):
        d = self.design({"self": "${self}"})
        cases = [
            ('${missing}', {}, "unknown parameter ${missing}"),
            ('${a}', {"a": "${b}", "b": "${a}"}, "loop"),
            ('${self}', {}, "nest"),
        ]
        for text, params, message in cases:
            with self.subTest(text=text):
                with self.assertRaises(md.DesignError) as e:
                    d.expand(text, params, "t")
                self.assertIn(message, str(e.exception))


class BmpTest(unittest.TestCase):
    def test_round_trip_with_row_padding(self):
        for w, h in ((120, 120), (28, 52), (5, 3), (1, 1)):
            with self.subTest(w=w, h=h):
                rows = [bytes((x * 7 + y) % 256 for x in range(w * 3)) for y in range(h)]
                with tempfile.TemporaryDirectory() as tmp:
                    path = os.path.join(tmp, "t.bmp")
                    md.write_bmp(path, w, h, rows)
                    with open(path, "rb") as f:
                        data = f.read()
                    self.assertEqual(len(data), 54 + ((w * 3 + 3) & ~3) * h)
                    rw, rh, back = md.read_bmp(path)
                self.assertEqual((rw, rh), (w, h))
                # read_bmp gives bottom row first in B, G, R order.
                for r in range(h):
                    src = rows[h - 1 - r]
                    bgr = bytearray(src)
                    bgr[0::3], bgr[2::3] = src[2::3], src[0::3]
                    self.assertEqual(bytes(back[r]), bytes(bgr))


def find_scaler():
    """The host tool design_scale: $LUMIDOR_DESIGN_SCALE, or the one of
    the host build tree."""
    path = os.environ.get("LUMIDOR_DESIGN_SCALE") or os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "build", "host", "design_scale")
    return path if os.access(path, os.X_OK) else None


SCALER = find_scaler()
NEEDS_SCALER = unittest.skipUnless(SCALER, "build/host/design_scale is not built")


def pattern(w, h, seed):
    """Rows bottom first of B, G, R triples: a picture that changes from
    pixel to pixel, so that any shift or blend shows."""
    return [bytearray((x * 7 + y * 13 + c * 71 + seed * 29) % 256
                      for x in range(w) for c in range(3)) for y in range(h)]


@NEEDS_SCALER
class ScaleWithTest(unittest.TestCase):
    def test_two_by_two_to_three_by_three(self):
        # One value per pixel, the same in B, G and R; the program blends
        # the corners of a 2 x 2 picture into a 3 x 3 one like this.
        src = [bytearray([0] * 3 + [160] * 3), bytearray([64] * 3 + [255] * 3)]
        (w, h, rows), = md.scale_with(SCALER, [(2, 2, src)], 7)
        self.assertEqual((w, h), (2, 2))
        # Step 7 keeps the size; rows come back top first as R, G, B.
        self.assertEqual(rows, [bytes([64] * 3 + [255] * 3), bytes([0] * 3 + [160] * 3)])

    def test_rows_with_fill_bytes_and_the_size_of_step_1(self):
        odd = pattern(5, 3, 1)
        big = pattern(120, 120, 2)
        # Step 7 copies: a 5-pixel row has 1 fill byte in the DIB.
        self.assertEqual(md.scale_with(SCALER, [(5, 3, odd), (120, 120, big)], 7),
                         [(5, 3, md.rgb_top_first(odd)), (120, 120, md.rgb_top_first(big))])
        (w, h, rows), = md.scale_with(SCALER, [(120, 120, big)], 1)
        self.assertEqual((w, h, len(rows), {len(r) for r in rows}), (30, 30, 30, {90}))
        # The corners take the source corners.
        top_first = md.rgb_top_first(big)
        self.assertEqual(rows[0][:3], top_first[0][:3])
        self.assertEqual(rows[-1][-3:], top_first[-1][-3:])


@NEEDS_SCALER
class SheetTest(unittest.TestCase):
    """The contact sheet shows every picture pixel for pixel: the stored
    ones and the ones scaled by the program's own code, with no colour
    reduction or dithering."""

    def test_every_picture_is_in_the_sheet_unchanged(self):
        src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources",
                           "designs")
        lib = md.load_library(src)
        design = lib["designs"][0]
        with tempfile.TemporaryDirectory() as tmp:
            for seed, name in enumerate(md.resource_names(lib, design)):
                # Pictures 120 x 120, previews of a width with row fill.
                w, h = (21, 9) if "_PREV" in name else (120, 120)
                md.write_bmp(os.path.join(tmp, name + ".bmp"), w, h,
                             md.rgb_top_first(pattern(w, h, seed)))
            out = os.path.join(tmp, "sheet.png")
            run = subprocess.run([sys.executable, md.__file__, "sheet", "--src", src,
                                  "--bmp-dir", tmp, "--scaler", SCALER, "--design", design,
                                  "--out", out], stderr=subprocess.PIPE)
            self.assertEqual(run.returncode, 0, run.stderr.decode())
            with open(out, "rb") as f:
                png = f.read()
            # IHDR: 8 bits per channel, colour type 2 (RGB), no palette.
            self.assertEqual(png[24:26], bytes([8, 2]))
            width, height, placed, _ = md.sheet_layout(lib, tmp, SCALER, [design])
            raw = subprocess.run([md.IM_CONVERT, out, "-depth", "8", "rgb:-"],
                                 stdout=subprocess.PIPE, check=True).stdout
        self.assertEqual(len(raw), width * height * 3)
        # 33 pictures twice, the menu and four previews.
        self.assertEqual(len(placed), 2 * 33 + 1 + 4)
        for x, y, w, h, rows in placed:
            for r in range(h):
                at = ((y + r) * width + x) * 3
                self.assertEqual(raw[at:at + w * 3], rows[r], f"picture at {x}, {y}, row {r}")


if __name__ == "__main__":
    unittest.main()
