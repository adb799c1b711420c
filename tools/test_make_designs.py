#!/usr/bin/env python3
"""Unit tests of tools/make_designs.py: the menu layout the previews use,
the template parameters, the BMP writer and the scaling the contact sheet
shows. Run: python3 tools/test_make_designs.py"""

import os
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


class ResampleTest(unittest.TestCase):
    def image(self, w, h):
        return [bytearray((x * 3 + y * 11 + c * 5) % 256 for x in range(w) for c in range(3))
                for y in range(h)]

    def test_target_sizes(self):
        want = {1: 30, 2: 34, 3: 40, 4: 48, 5: 60, 6: 80, 7: 120, 0: 120, 11: 120, -3: 120}
        for step, size in want.items():
            with self.subTest(step=step):
                self.assertEqual(int(120 / md.zoom_divisor(step)), size)

    def test_same_size_copies(self):
        src = self.image(120, 120)
        self.assertEqual(md.resample_bilinear(src, 120, 120, 120, 120), src)

    def test_corners_take_the_source_corners(self):
        src = self.image(120, 120)
        for t in (30, 34, 48, 80):
            with self.subTest(t=t):
                out = md.resample_bilinear(src, 120, 120, t, t)
                self.assertEqual(out[0][:3], src[0][:3])
                self.assertEqual(out[-1][-3:], src[-1][-3:])
                self.assertEqual(out[0][-3:], src[0][-3:])
                self.assertEqual(out[-1][:3], src[-1][:3])

    def test_two_by_two_to_three_by_three(self):
        # One channel value per pixel, the same in B, G and R.
        src = [bytearray([0] * 3 + [160] * 3), bytearray([64] * 3 + [255] * 3)]
        out = md.resample_bilinear(src, 2, 2, 3, 3)
        got = [[row[x * 3] for x in range(3)] for row in out]
        self.assertEqual(got, [[0, 80, 160], [32, 120, 207], [64, 159, 255]])


if __name__ == "__main__":
    unittest.main()
