#!/usr/bin/env python3
"""Unit tests of the legibility measures of tools/check_designs.py and of
the host tool design_scale they run the pictures through.
Run: python3 tools/test_check_designs.py

The tool tests need design_scale ($LUMIDOR_DESIGN_SCALE, or
build/host/design_scale) and are skipped without it."""

import os
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_designs as cd  # noqa: E402

WHITE, BLACK = 0xFFFFFF, 0x000000
LIGHT, BLUE, NAVY = 0xF2F4F7, 0x1F6FD1, 0x0B2A55


def scaled(colours):
    """A Scaled picture from rows of 0xRRGGBB colours."""
    return cd.Scaled(len(colours[0]), len(colours),
                     [cd.luminance(c) for row in colours for c in row])


def mouse(size, left, right, bg=LIGHT, body=WHITE):
    """A size x size picture: background, a body in the middle whose upper
    left and upper right quarter have their own colours."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            inside = size // 5 <= x < size - size // 5 and size // 6 <= y < size - size // 6
            if not inside:
                row.append(bg)
            elif y < size // 2:
                row.append(left if x < size // 2 else right)
            else:
                row.append(body)
        rows.append(row)
    return scaled(rows)


class ContrastTest(unittest.TestCase):
    def test_ratios_of_known_colour_pairs(self):
        cases = [
            (WHITE, BLACK, 21.0),
            (0x767676, WHITE, 4.54),   # the grey that just passes 4.5:1
            (0x949494, WHITE, 3.03),
            (BLUE, NAVY, 2.88),        # a hover and a pressed frame of one hue
            (0xD89A45, 0xF07C12, 1.14),
            (0x123456, 0x123456, 1.0),
        ]
        for a, b, ratio in cases:
            with self.subTest(a=f"{a:06X}", b=f"{b:06X}"):
                self.assertAlmostEqual(cd.contrast_ratio(a, b), ratio, places=2)
                self.assertAlmostEqual(cd.contrast_ratio(b, a), ratio, places=2)


class DifferingShareTest(unittest.TestCase):
    def test_share_of_pixels_reaching_three_to_one(self):
        base = [[WHITE] * 10 for _ in range(10)]

        def with_row(colour, rows=1):
            return scaled([[colour] * 10 if y < rows else [WHITE] * 10 for y in range(10)])

        cases = [
            ("one row black", with_row(BLACK), 0.10),
            ("two rows at 3.03:1", with_row(0x949494, 2), 0.20),
            ("a row just below 3:1", with_row(0x959595, 10), 0.0),
            ("the same picture", scaled(base), 0.0),
        ]
        for name, other, share in cases:
            with self.subTest(name):
                self.assertAlmostEqual(cd.differing_share(scaled(base), other), share)


class KeptShareTest(unittest.TestCase):
    """Hover and pressed pictures must keep the lit part of their button."""

    def test_lit_parts_kept_or_swapped(self):
        for size in (30, 60, 120):
            left, right = mouse(size, BLUE, LIGHT), mouse(size, LIGHT, BLUE)
            cases = [
                # A dark pressed key with the drawing as it was.
                ("dark key", mouse(size, BLUE, LIGHT, bg=NAVY),
                 mouse(size, LIGHT, BLUE, bg=NAVY), 1.0),
                # Foreground and background swapped: the pressed left
                # button shows the right half lit.
                ("swapped", mouse(size, LIGHT, BLUE, bg=NAVY, body=NAVY),
                 mouse(size, BLUE, LIGHT, bg=NAVY, body=NAVY), 0.0),
                ("unchanged", left, right, 1.0),
            ]
            for name, left_shown, right_shown, share in cases:
                with self.subTest(name, size=size):
                    self.assertEqual(cd.kept_share(left, right, left_shown, right_shown), share)

    def test_thin_differences_are_not_measured(self):
        # Pictures that differ in one line of pixels have no inside to
        # compare once the edge is taken off.
        a = scaled([[WHITE] * 30 for _ in range(30)])
        b = scaled([[BLACK if y == 15 else WHITE] * 30 for y in range(30)])
        self.assertIsNone(cd.kept_share(a, b, b, a))

    def test_erode_takes_off_the_edge(self):
        mask = [1 <= x <= 5 and 2 <= y <= 4 for y in range(7) for x in range(7)]
        inside = cd._erode(mask, 7, 7, 1)
        self.assertEqual([i for i, v in enumerate(inside) if v], [3 * 7 + 2, 3 * 7 + 3, 3 * 7 + 4])
        self.assertFalse(any(cd._erode(mask, 7, 7, 2)))


class CheckLegibilityTest(unittest.TestCase):
    """The bars over a whole design, with made-up pictures: a light key
    that hover rings in blue and pressed turns navy, each click action
    lighting a band of columns of its own."""

    SIZE = 30

    def design(self, hover_ring=8):
        size = self.SIZE
        pics = {}
        for i, p in enumerate(cd.PICTURES):
            lit = range(3 + 4 * i, 7 + 4 * i) if p in cd.ACTIONS else range(0)
            for s in cd.STATES:
                rows = []
                for y in range(size):
                    row = []
                    for x in range(size):
                        ring = min(x, y, size - 1 - x, size - 1 - y) < (hover_ring if s == "F" else 0)
                        colour = NAVY if s == "D" else (BLUE if ring else LIGHT)
                        if x in lit and 5 <= y < 25:
                            colour = BLACK
                        row.append(colour)
                    rows.append(row)
                pics[f"{cd.DESIGNS[0]}_{p}{s}"] = [scaled(rows)] * len(cd.STEPS)
        return pics

    def run_check(self, pics):
        c = cd.Checks()
        lines = []
        cd.check_legibility(c, pics, report=lines.append)
        return c, lines

    def test_a_legible_design_passes(self):
        c, lines = self.run_check(self.design())
        self.assertEqual(c.failed, [])
        self.assertEqual(len(lines), 1)
        self.assertTrue(lines[0].startswith(f"{cd.DESIGNS[0]}: weakest states "), lines[0])

    def test_a_faint_hover_fails_with_its_pictures_and_size(self):
        # A ring one pixel wide: 4 * 29 of 900 pixels, 12.9 %; none at all: 0 %.
        c, _ = self.run_check(self.design(hover_ring=1))
        self.assertEqual(c.failed, [])
        c, lines = self.run_check(self.design(hover_ring=0))
        self.assertIn(f"{cd.DESIGNS[0]}: Left U/F at 30 px: 0.0 % of the pixels differ by 3:1, "
                      "fewer than 10 %", c.failed)
        self.assertIn("weakest states 0.0 % (Left U/F at 30 px)", lines[0])

    def test_actions_that_look_alike_fail(self):
        pics = self.design()
        d = cd.DESIGNS[0]
        pics[f"{d}_RightU"] = pics[f"{d}_MiddleU"]
        c, lines = self.run_check(pics)
        self.assertIn(f"{d}: Middle/Right at 30 px: 0.0 % of the pixels differ by 3:1, "
                      "fewer than 8 %", c.failed)
        self.assertIn("actions 0.0 % (Middle/Right at 30 px)", lines[0])


def find_scaler():
    path = os.environ.get("LUMIDOR_DESIGN_SCALE") or os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "build", "host", "design_scale")
    return path if os.access(path, os.X_OK) else None


SCALER = find_scaler()


def dib(width, height, pixel_rows, bits=24):
    """A BITMAP resource: BITMAPINFOHEADER and rows filled to four bytes."""
    stride = (width * 3 + 3) & ~3
    body = b"".join(bytes(r).ljust(stride, b"\0") for r in pixel_rows)
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(body),
                       0, 0, 0, 0) + body


@unittest.skipUnless(SCALER, "build/host/design_scale is not built")
class DesignScaleTest(unittest.TestCase):
    def test_scales_every_picture_for_every_step(self):
        # Bottom row 0 and 160, top row 64 and 255 (grey, B = G = R).
        two = dib(2, 2, [[0] * 3 + [160] * 3, [64] * 3 + [255] * 3])
        run = subprocess.run([SCALER, "7"], input=two, stdout=subprocess.PIPE, check=True)
        # Step 7 keeps the pixels, bottom row first, as 0x00RRGGBB.
        self.assertEqual(run.stdout, struct.pack("<ii4I", 2, 2, 0x000000, 0xA0A0A0,
                                                 0x404040, 0xFFFFFF))
        # A row of 3 pixels has 3 fill bytes in the DIB.
        odd = dib(3, 1, [[1, 2, 3, 4, 5, 6, 7, 8, 9]])
        run = subprocess.run([SCALER, "7"], input=odd + two, stdout=subprocess.PIPE, check=True)
        self.assertEqual(run.stdout[:20], struct.pack("<ii3I", 3, 1, 0x030201, 0x060504, 0x090807))
        big = dib(120, 120, [[(x + y) % 256 for x in range(360)] for y in range(120)])
        got = cd.scale_pictures(SCALER, [big, big], (1, 5, 7))
        self.assertEqual([(p.width, p.height) for p in got[1]], [(30, 30), (60, 60), (120, 120)])

    def test_refuses_what_it_cannot_read(self):
        good = dib(2, 2, [[0] * 6, [0] * 6])
        cases = [
            ("no step", [], good),
            ("step 0", ["0"], good),
            ("step 8", ["8"], good),
            ("not a number", ["x"], good),
            ("32 bits per pixel", ["7"], dib(2, 2, [[0] * 6, [0] * 6], bits=32)),
            ("header cut short", ["7"], good[:30]),
            ("pixels cut short", ["7"], good[:-1]),
            ("too small for step 1", ["1"], good),
        ]
        for name, args, data in cases:
            with self.subTest(name):
                run = subprocess.run([SCALER] + args, input=data, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
                self.assertEqual(run.returncode, 2)
                self.assertTrue(run.stderr.startswith(b"design_scale: "), run.stderr)
                self.assertEqual(run.stdout, b"")


if __name__ == "__main__":
    unittest.main()
