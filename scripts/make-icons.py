#!/usr/bin/python3
"""Draws the game's icon, a letter cube on a transparent background, as packaging/icons/lexirun.svg
and as PNGs at the usual sizes (packaging/icons/NxN/lexirun.png), and the home-screen icon of the web
page for phones that fill a transparent background with black (packaging/icons/apple-touch-icon.png,
on the page's theme colour). Run it after changing the drawing;
the results are kept in the tree so that builds need nothing but the files.
Needs python3-numpy."""
import os
import struct
import sys
import zlib

import numpy as np

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'packaging', 'icons')
SIZES = [16, 24, 32, 48, 64, 128, 192, 256, 512]
SUPER = 4
# The web page's theme colour (packaging/web/manifest.webmanifest).
THEME = (0x6a, 0xb2, 0x7a)

INK = (0x26, 0x2b, 0x4d)
# Corners of the cube's silhouette, in a unit square, y down.
TOP, RIGHT, MID, LEFT = (0.5, 0.06), (0.9, 0.29), (0.5, 0.52), (0.1, 0.29)
RIGHT_LOW, BOTTOM, LEFT_LOW = (0.9, 0.75), (0.5, 0.98), (0.1, 0.75)


def face(origin, u_end, v_end):
    """Maps face coordinates (u, v in 0..1) onto the picture."""
    ox, oy = origin
    ux, uy = u_end[0] - ox, u_end[1] - oy
    vx, vy = v_end[0] - ox, v_end[1] - oy
    return lambda u, v: (ox + u * ux + v * vx, oy + u * uy + v * vy)


def strokes(mapping, segments, width):
    """Each segment a quad of the given width in face units, ends squared off."""
    polys = []
    for (u0, v0), (u1, v1) in segments:
        du, dv = u1 - u0, v1 - v0
        length = (du * du + dv * dv) ** 0.5
        du, dv = du / length * width / 2, dv / length * width / 2
        nu, nv = -dv, du
        a, b = (u0 - du, v0 - dv), (u1 + du, v1 + dv)
        quad = [(a[0] + nu, a[1] + nv), (b[0] + nu, b[1] + nv), (b[0] - nu, b[1] - nv), (a[0] - nu, a[1] - nv)]
        polys.append([mapping(u, v) for u, v in quad])
    return polys


def shapes():
    out = []
    outline = [TOP, RIGHT, RIGHT_LOW, BOTTOM, LEFT_LOW, LEFT]
    cx, cy = 0.5, 0.52
    out.append((INK, [(cx + (x - cx) * 1.045, cy + (y - cy) * 1.035) for x, y in outline]))
    out.append(((0xfb, 0xf6, 0xe4), [TOP, RIGHT, MID, LEFT]))
    out.append(((0xe9, 0xdf, 0xc4), [LEFT, MID, BOTTOM, LEFT_LOW]))
    out.append(((0xcf, 0xc2, 0xa1), [MID, RIGHT, RIGHT_LOW, BOTTOM]))
    top = face(LEFT, TOP, MID)
    left = face(LEFT, MID, LEFT_LOW)
    right = face(MID, RIGHT, BOTTOM)
    w = 0.15
    letter_l = [((0.3, 0.22), (0.3, 0.78)), ((0.3, 0.78), (0.74, 0.78))]
    letter_r = [((0.3, 0.2), (0.3, 0.8)), ((0.3, 0.2), (0.68, 0.2)), ((0.68, 0.2), (0.68, 0.5)),
                ((0.68, 0.5), (0.3, 0.5)), ((0.46, 0.5), (0.72, 0.8))]
    letter_x = [((0.28, 0.2), (0.72, 0.8)), ((0.72, 0.2), (0.28, 0.8))]
    for mapping, letter in ((top, letter_l), (left, letter_r), (right, letter_x)):
        for poly in strokes(mapping, letter, w):
            out.append((INK, poly))
    return out


def convex_mask(poly, xs, ys):
    n = len(poly)
    # Orientation-independent: inside when every edge sees the point on the same side.
    signs = []
    for i in range(n):
        x0, y0 = poly[i]
        x1, y1 = poly[(i + 1) % n]
        signs.append((x1 - x0) * (ys - y0) - (y1 - y0) * (xs - x0))
    signs = np.stack(signs)
    return np.all(signs >= 0, axis=0) | np.all(signs <= 0, axis=0)


def render(size):
    n = size * SUPER
    coords = (np.arange(n) + 0.5) / n
    xs, ys = np.meshgrid(coords, coords)
    rgb = np.zeros((n, n, 3))
    alpha = np.zeros((n, n))
    for colour, poly in shapes():
        m = convex_mask(poly, xs, ys)
        rgb[m] = np.array(colour) / 255.0
        alpha[m] = 1.0
    # Average premultiplied colour over each pixel's samples.
    pre = rgb * alpha[..., None]
    pre = pre.reshape(size, SUPER, size, SUPER, 3).mean(axis=(1, 3))
    a = alpha.reshape(size, SUPER, size, SUPER).mean(axis=(1, 3))
    colour = np.where(a[..., None] > 0, pre / np.maximum(a[..., None], 1e-9), 0)
    pixels = np.concatenate([colour, a[..., None]], axis=2)
    return np.clip(np.round(pixels * 255), 0, 255).astype(np.uint8)


def write_png(path, pixels):
    h, w, _ = pixels.shape
    raw = b''.join(b'\0' + pixels[y].tobytes() for y in range(h))

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
    data += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(data)


def write_svg(path):
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">']
    for colour, poly in shapes():
        points = ' '.join('%.2f,%.2f' % (x * 512, y * 512) for x, y in poly)
        parts.append('  <polygon fill="#%02x%02x%02x" points="%s"/>' % (colour + (points,)))
    parts.append('</svg>')
    with open(path, 'w') as f:
        f.write('\n'.join(parts) + '\n')


def main():
    write_svg(os.path.join(OUT, 'lexirun.svg'))
    for size in SIZES:
        folder = os.path.join(OUT, '%dx%d' % (size, size))
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, 'lexirun.png'), render(size))
    # 180 px with a margin, over the theme colour.
    inner = render(140).astype(np.float64) / 255.0
    touch = np.zeros((180, 180, 4))
    touch[..., :3] = np.array(THEME) / 255.0
    touch[..., 3] = 1.0
    a = inner[..., 3:4]
    touch[20:160, 20:160, :3] = inner[..., :3] * a + touch[20:160, 20:160, :3] * (1 - a)
    write_png(os.path.join(OUT, 'apple-touch-icon.png'), np.round(touch * 255).astype(np.uint8))
    return 0


if __name__ == '__main__':
    sys.exit(main())
