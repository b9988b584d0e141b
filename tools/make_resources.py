#!/usr/bin/env python3
"""Builds the demo resource root: placeholder images, hand-written files, fonts.

Reads resources/manifest.json (format: docs/resources.md), draws every image
entry as a PNG at each of its scales into the resolution folders of its search
path, copies every other file under resources/ preserving its path, and copies
the fonts from Debian's font packages under the names the games use.

Only the standard library is used (PNG through zlib + struct). Incremental: an
output is rewritten only when its entry, its source file or this script
changed; outputs of entries that left the manifest are deleted. The stamp file
<out>/.make_resources.stamp records what was written.

  make_resources.py --out DIR [--manifest FILE] [--force] [--quiet]
  make_resources.py --self-test
"""

import argparse
import hashlib
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

STAMP_NAME = ".make_resources.stamp"
MAX_SIDE = 2048
DEFAULT_SEARCH_PATHS = ["publish", "misc_res"]
DEFAULT_RESOLUTIONS = {"2": "resources-iphonehd", "4": "resources-ipadhd"}
PLAIN_SCALE = 2
# Files under the source directory that are inputs of the build, not resources.
NOT_COPIED = {"manifest.json", "CMakeLists.txt"}
# Folder beside the manifest whose *.json files each add "images" and
# "sounds" entries of their own (one file per game or screen), read in name
# order after the manifest's own entries; none of them is copied.
FRAGMENTS_DIR = "manifest.d"
# Folder beside the manifest holding one folder per game with a package of
# its own (names that clash with another game's): games/<name>/ is laid out
# like the common folder (its own manifest.d/ fragments and hand-written
# files) and is built, with --game, into a root of its own holding the
# common files plus the game's; the common root leaves it out.
GAMES_DIR = "games"


class ManifestError(Exception):
    pass


# --------------------------------------------------------------------------
# Manifest
# --------------------------------------------------------------------------

# Keys every drawn layer may have, and the extra keys of each shape with
# their defaults (None: computed from the size).
COMMON_KEYS = {"shape", "size", "color", "soft", "offset"}
SHAPE_KEYS = {
    "rect": {},
    "roundrect": {"radius": None},
    "circle": {},
    "ellipse": {},
    "ring": {"thickness": None},
    "star": {"points": 5, "inner": 0.5},
    "crescent": {"direction": "right", "cut": 0.5},
    "triangle": {"direction": "up"},
    "diamond": {},
    "frame": {"thickness": None, "radius": 0.0},
    "gradient": {"color2": None, "direction": "vertical"},
    "stripes": {"color2": None, "direction": "vertical", "period": 8.0},
    "checker": {"color2": None, "cell": 8.0},
    "glow": {"core": 0.0},
}
NEEDS_COLOR2 = {"gradient", "stripes", "checker"}
ENTRY_KEYS = {"name", "scales", "plain", "layers"}
DIRECTIONS = {
    "triangle": {"up", "down", "left", "right"},
    "gradient": {"vertical", "horizontal"},
    "stripes": {"vertical", "horizontal"},
    "crescent": {"left", "right"},
}


def parse_color(value, where, key):
    if not isinstance(value, str) or not value.startswith("#") or len(value) not in (7, 9):
        raise ManifestError(f"{where}: {key} must be \"#RRGGBB\" or \"#RRGGBBAA\", got {value!r}")
    try:
        parts = [int(value[i:i + 2], 16) for i in range(1, len(value), 2)]
    except ValueError:
        raise ManifestError(f"{where}: {key} must be \"#RRGGBB\" or \"#RRGGBBAA\", got {value!r}")
    if len(parts) == 3:
        parts.append(255)
    return tuple(parts)


def is_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool) and math.isfinite(v)


def number(layer, key, where, default, minimum=None, positive=False):
    v = layer.get(key, default)
    if not is_number(v):
        raise ManifestError(f"{where}: {key} must be a number, got {v!r}")
    if positive and v <= 0:
        raise ManifestError(f"{where}: {key} must be greater than 0, got {v!r}")
    if minimum is not None and v < minimum:
        raise ManifestError(f"{where}: {key} must be at least {minimum}, got {v!r}")
    return float(v)


def pair(value, where, key, positive):
    if (not isinstance(value, list) or len(value) != 2 or not all(is_number(v) for v in value)):
        raise ManifestError(f"{where}: {key} must be [x, y] numbers, got {value!r}")
    if positive and not all(v > 0 for v in value):
        raise ManifestError(f"{where}: {key} must be greater than 0, got {value!r}")
    return (float(value[0]), float(value[1]))


def parse_layer(raw, where, default_size):
    """A validated layer: shape, size, colours, softness and shape parameters."""
    if not isinstance(raw, dict):
        raise ManifestError(f"{where}: must be an object")
    shape = raw.get("shape")
    if shape is None:
        raise ManifestError(f"{where}: missing \"shape\"")
    if shape not in SHAPE_KEYS:
        raise ManifestError(f"{where}: unknown shape {shape!r} (known: {', '.join(sorted(SHAPE_KEYS))})")
    allowed = COMMON_KEYS | set(SHAPE_KEYS[shape])
    for key in raw:
        if key not in allowed:
            raise ManifestError(f"{where}: key {key!r} does not apply to shape {shape!r}")
    if "size" in raw:
        size = pair(raw["size"], where, "size", positive=True)
    elif default_size is not None:
        size = default_size
    else:
        raise ManifestError(f"{where}: missing \"size\" ([width, height] in design units)")
    if "color" not in raw:
        raise ManifestError(f"{where}: missing \"color\"")
    layer = {
        "shape": shape,
        "size": size,
        "color": parse_color(raw["color"], where, "color"),
        "soft": number(raw, "soft", where, 0, minimum=0),
        "offset": pair(raw.get("offset", [0, 0]), where, "offset", positive=False),
    }
    for key, default in SHAPE_KEYS[shape].items():
        if key == "color2":
            if "color2" not in raw:
                raise ManifestError(f"{where}: shape {shape!r} needs \"color2\"")
            layer["color2"] = parse_color(raw["color2"], where, "color2")
        elif key == "direction":
            d = raw.get(key, default)
            if d not in DIRECTIONS[shape]:
                raise ManifestError(f"{where}: direction must be one of {sorted(DIRECTIONS[shape])}, got {d!r}")
            layer[key] = d
        elif key == "points":
            p = raw.get(key, default)
            if not isinstance(p, int) or isinstance(p, bool) or not 3 <= p <= 64:
                raise ManifestError(f"{where}: points must be an integer from 3 to 64, got {p!r}")
            layer[key] = p
        elif key in ("inner", "core"):
            v = number(raw, key, where, default, minimum=0)
            if v >= 1 and key == "inner" or v > 1:
                raise ManifestError(f"{where}: {key} must be a fraction below 1, got {v!r}")
            layer[key] = v
        elif key == "cut":
            v = number(raw, key, where, default, positive=True)
            if v > 1:
                raise ManifestError(f"{where}: cut must be a fraction from above 0 to 1, got {v!r}")
            layer[key] = v
        elif key in ("period", "cell", "thickness"):
            layer[key] = None if default is None and key not in raw else number(
                raw, key, where, default, positive=True)
        else:  # radius
            layer[key] = None if default is None and key not in raw else number(
                raw, key, where, default, minimum=0)
    return layer


def parse_image(raw, index, settings):
    name = raw.get("name") if isinstance(raw, dict) else None
    where = f"images[{index}]" + (f" \"{name}\"" if isinstance(name, str) else "")
    if not isinstance(raw, dict):
        raise ManifestError(f"{where}: must be an object")
    if not isinstance(name, str) or not name:
        raise ManifestError(f"{where}: missing \"name\" (\"<search path>/<file name>\")")
    parts = name.split("/")
    if name.startswith("/") or "\\" in name or any(p in ("", ".", "..") for p in parts) or len(parts) < 2:
        raise ManifestError(f"{where}: name must be \"<search path>/<file name>\" with no empty, '.' or '..' part")
    search_path, file_name = parts[0], "/".join(parts[1:])
    if search_path not in settings["searchPaths"]:
        raise ManifestError(f"{where}: search path {search_path!r} is not one of {settings['searchPaths']}")
    lower = name.lower()
    if lower.endswith((".jpg", ".jpeg")):
        raise ManifestError(f"{where}: JPEG entries are not supported (no JPEG encoder in the standard "
                            "library); draw a .png, or make JPEG fixtures in the test that needs them")
    if not lower.endswith(".png"):
        raise ManifestError(f"{where}: the file name must end in .png")
    plain = raw.get("plain", False)
    if not isinstance(plain, bool):
        raise ManifestError(f"{where}: plain must be true or false")
    if plain and "scales" in raw:
        raise ManifestError(f"{where}: a plain image is written once at x{PLAIN_SCALE}; drop \"scales\"")
    scales = raw.get("scales", [int(s) for s in settings["resolutions"]])
    if (not isinstance(scales, list) or not scales
            or not all(isinstance(s, int) and not isinstance(s, bool) for s in scales)
            or len(set(scales)) != len(scales)):
        raise ManifestError(f"{where}: scales must be a list of distinct integers")
    for s in scales:
        if str(s) not in settings["resolutions"]:
            raise ManifestError(f"{where}: scale {s} has no resolution folder "
                                f"(known: {sorted(settings['resolutions'])})")
    base_raw = {k: v for k, v in raw.items() if k not in ENTRY_KEYS}
    base = parse_layer(base_raw, where, None)
    layers = [base]
    extra = raw.get("layers", [])
    if not isinstance(extra, list):
        raise ManifestError(f"{where}: layers must be a list")
    for i, lr in enumerate(extra):
        layers.append(parse_layer(lr, f"{where} layers[{i}]", base["size"]))
    w, h = base["size"]
    outputs = []
    for s in ([PLAIN_SCALE] if plain else scales):
        pw, ph = int(round(w * s)), int(round(h * s))
        if pw > MAX_SIDE or ph > MAX_SIDE or pw < 1 or ph < 1:
            raise ManifestError(f"{where}: x{s} is {pw}x{ph} pixels; each side must be 1 to {MAX_SIDE}")
        folder = "" if plain else settings["resolutions"][str(s)] + "/"
        outputs.append((f"{search_path}/{folder}{file_name}", s, pw, ph))
    return {"name": name, "where": where, "raw": raw, "layers": layers, "outputs": outputs}


def parse_fonts(raw):
    if raw is None:
        return []
    if not isinstance(raw, dict):
        raise ManifestError("fonts: must be an object")
    for key in raw:
        if key not in ("destination", "files"):
            raise ManifestError(f"fonts: unknown key {key!r}")
    dest = raw.get("destination", "publish")
    files = raw.get("files", {})
    if not isinstance(dest, str) or not isinstance(files, dict):
        raise ManifestError("fonts: destination must be a string and files an object")
    fonts = []
    for name, spec in files.items():
        where = f"fonts \"{name}\""
        if not isinstance(spec, dict) or not isinstance(spec.get("source"), str):
            raise ManifestError(f"{where}: needs \"source\" (an absolute path) and \"package\"")
        for key in spec:
            if key not in ("source", "package", "destination"):
                raise ManifestError(f"{where}: unknown key {key!r}")
        if not isinstance(spec.get("package"), str):
            raise ManifestError(f"{where}: needs \"package\" (the Debian package that ships the source)")
        d = spec.get("destination", dest)
        if not isinstance(d, str) or "/" in name or name in ("", ".", ".."):
            raise ManifestError(f"{where}: bad name or destination")
        out = f"{d.strip('/')}/{name}" if d.strip("/") else name
        fonts.append({"name": name, "where": where, "source": spec["source"],
                      "package": spec["package"], "output": out})
    return fonts


def read_json_object(path, what):
    try:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
    except OSError as e:
        raise ManifestError(f"{what}: cannot read: {e.strerror}")
    except json.JSONDecodeError as e:
        raise ManifestError(f"{what}: not valid JSON: {e}")
    if not isinstance(doc, dict):
        raise ManifestError(f"{what}: must be a JSON object")
    return doc


def merge_fragments(doc, manifest_path, prefix=""):
    """Appends the entries of every manifest.d/*.json beside the manifest."""
    folder = os.path.join(os.path.dirname(os.path.abspath(manifest_path)), FRAGMENTS_DIR)
    if not os.path.isdir(folder):
        return
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".json") or name.startswith("."):
            continue
        where = f"{prefix}{FRAGMENTS_DIR}/{name}"
        frag = read_json_object(os.path.join(folder, name), where)
        for key, value in frag.items():
            if key not in ("images", "sounds"):
                raise ManifestError(f"{where}: unknown top-level key {key!r}")
            if not isinstance(value, list):
                raise ManifestError(f"{where}: {key} must be a list")
            base = doc.setdefault(key, [])
            if not isinstance(base, list):
                raise ManifestError(f"{key} must be a list")
            base.extend(value)


def load_manifest(path, game_dir=None):
    """The common manifest with its fragments; with game_dir, the game's
    fragments follow and an output they share with the common entries is the
    game's."""
    doc = read_json_object(path, "manifest")
    for key in doc:
        if key not in ("searchPaths", "resolutions", "fonts", "images", "sounds"):
            raise ManifestError(f"unknown top-level key {key!r}")
    merge_fragments(doc, path)
    common_counts = (len(doc.get("images", [])) if isinstance(doc.get("images"), list) else 0,
                     len(doc.get("sounds", [])) if isinstance(doc.get("sounds"), list) else 0)
    if game_dir is not None:
        game_name = os.path.basename(os.path.normpath(game_dir))
        merge_fragments(doc, os.path.join(game_dir, "manifest.json"),
                        prefix=f"{GAMES_DIR}/{game_name}/")
    settings = {
        "searchPaths": doc.get("searchPaths", DEFAULT_SEARCH_PATHS),
        "resolutions": doc.get("resolutions", DEFAULT_RESOLUTIONS),
    }
    if not isinstance(settings["searchPaths"], list) or not all(
            isinstance(p, str) and p and "/" not in p for p in settings["searchPaths"]):
        raise ManifestError("searchPaths must be a list of directory names")
    res = settings["resolutions"]
    if not isinstance(res, dict) or not all(k.isdigit() and isinstance(v, str) and v for k, v in res.items()):
        raise ManifestError("resolutions must map scales (\"2\") to folder names")
    images_raw = doc.get("images", [])
    if not isinstance(images_raw, list):
        raise ManifestError("images must be a list")
    images = [parse_image(r, i, settings) for i, r in enumerate(images_raw)]
    sounds_raw = doc.get("sounds", [])
    if not isinstance(sounds_raw, list):
        raise ManifestError("sounds must be a list")
    sounds = [parse_sound(r, i, settings) for i, r in enumerate(sounds_raw)]
    # Within the common entries, and within the game's, an output is written
    # once; a game's entry replaces a common one of the same output.
    seen = [{}, {}]
    for i, img in enumerate(images):
        part = seen[1 if i >= common_counts[0] else 0]
        for out in img["outputs"]:
            if out[0] in part:
                raise ManifestError(f"{img['where']}: writes {out[0]!r}, as does {part[out[0]]}")
            part[out[0]] = img["where"]
    for i, snd in enumerate(sounds):
        part = seen[1 if i >= common_counts[1] else 0]
        if snd["output"] in part:
            raise ManifestError(f"{snd['where']}: writes {snd['output']!r}, as does "
                                f"{part[snd['output']]}")
        part[snd["output"]] = snd["where"]
    return {"images": images, "sounds": sounds, "fonts": parse_fonts(doc.get("fonts"))}


# --------------------------------------------------------------------------
# Sounds
# --------------------------------------------------------------------------
# A sound is a short generated tone written as 16-bit mono PCM WAVE data,
# whatever its file name's extension: the engine's decoders tell the format
# from the content, so "button.mp3" plays as the games expect.

SOUND_RATE = 22050
SOUND_WAVES = ("sine", "square", "noise")


def parse_sound(raw, index, settings):
    where = f"sounds[{index}]"
    if not isinstance(raw, dict):
        raise ManifestError(f"{where}: must be an object")
    for key in raw:
        if key not in ("name", "seconds", "frequency", "volume", "wave"):
            raise ManifestError(f"{where}: unknown key {key!r}")
    name = raw.get("name")
    if not isinstance(name, str) or "/" not in name:
        raise ManifestError(f"{where}: name must be \"<searchpath>/<file>\"")
    where = f"{where} ({name})"
    search, _, file_name = name.partition("/")
    if search not in settings["searchPaths"] or not file_name:
        raise ManifestError(f"{where}: unknown search path {search!r}")
    seconds = raw.get("seconds")
    if not is_number(seconds) or not 0 < seconds <= 60:
        raise ManifestError(f"{where}: seconds must be a number in (0, 60]")
    frequency = raw.get("frequency", 440)
    if not is_number(frequency) or not 20 <= frequency <= 10000:
        raise ManifestError(f"{where}: frequency must be a number in [20, 10000]")
    volume = raw.get("volume", 0.5)
    if not is_number(volume) or not 0 <= volume <= 1:
        raise ManifestError(f"{where}: volume must be a number in [0, 1]")
    wave = raw.get("wave", "sine")
    if wave not in SOUND_WAVES:
        raise ManifestError(f"{where}: wave must be one of {', '.join(SOUND_WAVES)}")
    return {"where": where, "raw": raw, "output": name, "seconds": float(seconds),
            "frequency": float(frequency), "volume": float(volume), "wave": wave}


def encode_wave(sound):
    frames = max(1, int(round(sound["seconds"] * SOUND_RATE)))
    fade = min(frames // 2, int(SOUND_RATE * 0.005))  # 5 ms ramps: no clicks
    amplitude = 32767 * sound["volume"]
    seed = 12345
    samples = bytearray()
    for i in range(frames):
        phase = (i * sound["frequency"] / SOUND_RATE) % 1.0
        if sound["wave"] == "sine":
            v = math.sin(2 * math.pi * phase)
        elif sound["wave"] == "square":
            v = 1.0 if phase < 0.5 else -1.0
        else:
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            v = seed / 0x3FFFFFFF - 1.0
        gain = 1.0
        if fade:
            gain = min(1.0, i / fade, (frames - 1 - i) / fade)
        samples += struct.pack("<h", int(max(-32768, min(32767, v * amplitude * gain))))
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(samples), b"WAVE", b"fmt ", 16,
                         1, 1, SOUND_RATE, SOUND_RATE * 2, 2, 16, b"data", len(samples))
    return header + bytes(samples)


# --------------------------------------------------------------------------
# Drawing
# --------------------------------------------------------------------------
# Coordinates are pixels, y down, relative to the layer's centre; a pixel is
# sampled at its centre. Each shape is a signed distance (negative inside)
# that never overstates the true distance, so a row can skip a run of pixels
# that are surely inside or outside; only pixels within the soft band are
# evaluated one by one.

def sd_box(x, y, hw, hh):
    qx, qy = abs(x) - hw, abs(y) - hh
    ox, oy = max(qx, 0.0), max(qy, 0.0)
    return math.sqrt(ox * ox + oy * oy) + min(max(qx, qy), 0.0)


def sd_roundbox(x, y, hw, hh, r):
    return sd_box(x, y, hw - r, hh - r) - r


def sd_polygon(x, y, pts):
    d2 = float("inf")
    inside = False
    n = len(pts)
    for i in range(n):
        ax, ay = pts[i - 1]
        bx, by = pts[i]
        ex, ey = bx - ax, by - ay
        wx, wy = x - ax, y - ay
        t = (wx * ex + wy * ey) / (ex * ex + ey * ey)
        t = 0.0 if t < 0 else 1.0 if t > 1 else t
        dx, dy = wx - ex * t, wy - ey * t
        dd = dx * dx + dy * dy
        if dd < d2:
            d2 = dd
        if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
            inside = not inside
    d = math.sqrt(d2)
    return -d if inside else d


def make_sdf(layer, hw, hh, s):
    """(skip distance, edge distance) functions for a layer's shape."""
    shape = layer["shape"]
    m = min(hw, hh)
    if shape in ("rect", "gradient", "stripes", "checker"):
        f = lambda x, y: sd_box(x, y, hw, hh)
    elif shape == "roundrect":
        r = min(m, layer["radius"] * s if layer["radius"] is not None else m / 2)
        f = lambda x, y: sd_roundbox(x, y, hw, hh, r)
    elif shape == "circle":
        f = lambda x, y: math.sqrt(x * x + y * y) - m
    elif shape == "ellipse":
        def f(x, y):
            k = math.sqrt((x / hw) ** 2 + (y / hh) ** 2)
            return (k - 1.0) * m

        def edge(x, y):
            k = math.sqrt((x / hw) ** 2 + (y / hh) ** 2)
            g = math.sqrt((x / (hw * hw)) ** 2 + (y / (hh * hh)) ** 2)
            return (k - 1.0) * k / g if g > 0 else -m
        return f, edge
    elif shape == "ring":
        t = min(m, layer["thickness"] * s if layer["thickness"] is not None else m / 3)
        mid = m - t / 2
        f = lambda x, y: abs(math.sqrt(x * x + y * y) - mid) - t / 2
    elif shape == "frame":
        t = min(m, layer["thickness"] * s if layer["thickness"] is not None else m / 4)
        r = min(m, layer["radius"] * s)
        f = lambda x, y: abs(sd_roundbox(x, y, hw, hh, r) + t / 2) - t / 2
    elif shape == "star":
        n, inner = layer["points"], layer["inner"]
        pts = []
        for i in range(2 * n):
            a = math.pi * i / n
            rr = m if i % 2 == 0 else m * inner
            pts.append((rr * math.sin(a), -rr * math.cos(a)))
        f = lambda x, y: sd_polygon(x, y, pts)
    elif shape == "crescent":
        # The disc minus an equal disc shifted towards the open side: the
        # larger of the two distances is exact inside and never overstates
        # outside.
        shift = layer["cut"] * m * (1 if layer["direction"] == "right" else -1)
        f = lambda x, y: max(math.sqrt(x * x + y * y) - m,
                             m - math.sqrt((x - shift) ** 2 + y * y))
    elif shape == "triangle":
        pts = {"up": [(0, -hh), (hw, hh), (-hw, hh)],
               "down": [(0, hh), (-hw, -hh), (hw, -hh)],
               "left": [(-hw, 0), (hw, -hh), (hw, hh)],
               "right": [(hw, 0), (-hw, hh), (-hw, -hh)]}[layer["direction"]]
        f = lambda x, y: sd_polygon(x, y, pts)
    elif shape == "diamond":
        pts = [(0, -hh), (hw, 0), (0, hh), (-hw, 0)]
        f = lambda x, y: sd_polygon(x, y, pts)
    else:
        raise AssertionError(shape)
    return f, f


def lerp_color(c1, c2, t):
    return bytes(int(round(a + (b - a) * t)) for a, b in zip(c1, c2))


class Layer:
    """One shape placed on a canvas: per-row coverage runs and paint."""

    def __init__(self, spec, s, cw, ch):
        self.spec = spec
        w, h = spec["size"]
        self.hw, self.hh = w * s / 2, h * s / 2
        self.cx = cw / 2 + spec["offset"][0] * s
        self.cy = ch / 2 - spec["offset"][1] * s  # offsets are y up
        self.soft = max(1.0, spec["soft"] * s)    # at least one pixel of anti-aliasing
        self.s = s
        self.cw = cw
        self.shape = spec["shape"]
        self.color = bytes(spec["color"])
        self.color2 = bytes(spec["color2"]) if "color2" in spec else None
        if self.shape != "glow":
            self.sdf, self.edge = make_sdf(spec, self.hw, self.hh, s)
        band = self.soft / 2 + 1
        self.x_lo = max(0, int(math.floor(self.cx - self.hw - band)))
        self.x_hi = min(cw, int(math.ceil(self.cx + self.hw + band)))
        self.y_lo = max(0, int(math.floor(self.cy - self.hh - band)))
        self.y_hi = min(ch, int(math.ceil(self.cy + self.hh + band)))
        self._row_cache = {}

    # Coverage runs of row y: ("fill", x0, x1) or ("alpha", x0, [coverage...]).
    def runs(self, y):
        if self.shape == "glow":
            return self._glow_runs(y)
        band = self.soft / 2
        soft = self.soft
        py = y + 0.5 - self.cy
        sdf, edge = self.sdf, self.edge
        out = []
        x = self.x_lo
        fill_start = None
        alphas, alpha_start = None, None
        while x < self.x_hi:
            px = x + 0.5 - self.cx
            d = sdf(px, py)
            if d >= band:
                step = int(d - band) + 1
                kind = None
            elif d <= -band:
                step = int(-band - d) + 1
                kind = "fill"
            else:
                a = 0.5 - edge(px, py) / soft
                a = 0.0 if a < 0 else 1.0 if a > 1 else a
                step, kind = 1, ("alpha", a)
            step = min(step, self.x_hi - x)
            if kind != "fill" and fill_start is not None:
                out.append(("fill", fill_start, x))
                fill_start = None
            if (kind is None or kind == "fill") and alphas is not None:
                out.append(("alpha", alpha_start, alphas))
                alphas = None
            if kind == "fill":
                if fill_start is None:
                    fill_start = x
            elif kind is not None:
                if alphas is None:
                    alphas, alpha_start = [], x
                alphas.append(kind[1])
            x += step
        if fill_start is not None:
            out.append(("fill", fill_start, x))
        if alphas is not None:
            out.append(("alpha", alpha_start, alphas))
        return out

    def _glow_runs(self, y):
        # The falloff is symmetric about the centre row: rows at the same
        # distance share their runs.
        py = abs(y + 0.5 - self.cy)
        cached = self._row_cache.get(("glow", py))
        if cached is None:
            cached = self._row_cache[("glow", py)] = self._glow_row(py / self.hh)
        return cached

    def _glow_row(self, ny):
        if ny >= 1:
            return []
        half = self.hw * math.sqrt(1 - ny * ny)
        x0 = max(0, int(math.floor(self.cx - half)))
        x1 = min(self.cw, int(math.ceil(self.cx + half)))
        core = self.spec["core"]
        alphas = []
        for x in range(x0, x1):
            nx = (x + 0.5 - self.cx) / self.hw
            r = math.sqrt(nx * nx + ny * ny)
            t = 1.0 if r <= core else max(0.0, 1.0 - (r - core) / (1.0 - core)) if core < 1 else 0.0
            alphas.append(t * t * (3 - 2 * t))
        return [("alpha", x0, alphas)] if x0 < x1 else []

    # Straight RGBA bytes of row y over [x_lo, x_hi), cached by pattern key.
    def paint(self, y):
        shape = self.shape
        n = self.x_hi - self.x_lo
        top, left = self.cy - self.hh, self.cx - self.hw
        if shape == "gradient":
            if self.spec["direction"] == "vertical":
                t = min(1.0, max(0.0, (y + 0.5 - top) / (2 * self.hh)))
                key = int(round(t * 4096))
                fn = lambda: lerp_color(self.color, self.color2, key / 4096) * n
            else:
                key = 0
                fn = lambda: b"".join(
                    lerp_color(self.color, self.color2,
                               min(1.0, max(0.0, (x + 0.5 - left) / (2 * self.hw))))
                    for x in range(self.x_lo, self.x_hi))
        elif shape == "stripes":
            period = self.spec["period"] * self.s
            if self.spec["direction"] == "horizontal":
                key = int(math.floor((y + 0.5 - top) / period)) % 2
                fn = lambda: (self.color2 if key else self.color) * n
            else:
                key = 0
                fn = lambda: b"".join(
                    self.color2 if int(math.floor((x + 0.5 - left) / period)) % 2 else self.color
                    for x in range(self.x_lo, self.x_hi))
        elif shape == "checker":
            cell = self.spec["cell"] * self.s
            key = int(math.floor((y + 0.5 - top) / cell)) % 2
            fn = lambda: b"".join(
                self.color2 if (int(math.floor((x + 0.5 - left) / cell)) + key) % 2 else self.color
                for x in range(self.x_lo, self.x_hi))
        else:
            key = 0
            fn = lambda: self.color * n
        row = self._row_cache.get(key)
        if row is None:
            row = self._row_cache[key] = fn()
        return row


def blend_pixel(dst, i, r, g, b, a):
    """Straight-alpha source-over of (r, g, b, a) onto dst[i:i+4]."""
    da = dst[i + 3]
    if a >= 255 or da == 0:
        dst[i:i + 4] = bytes((r, g, b, a))
        return
    if a == 0:
        return
    sa, dfa = a / 255.0, da / 255.0 * (1 - a / 255.0)
    oa = sa + dfa
    dst[i] = int(round((r * sa + dst[i] * dfa) / oa))
    dst[i + 1] = int(round((g * sa + dst[i + 1] * dfa) / oa))
    dst[i + 2] = int(round((b * sa + dst[i + 2] * dfa) / oa))
    dst[i + 3] = int(round(oa * 255))


def draw_layer(rows, layer, first):
    x_lo = layer.x_lo
    for y in range(layer.y_lo, layer.y_hi):
        runs = layer.runs(y)
        if not runs:
            continue
        paint = layer.paint(y)
        row = rows[y]
        for run in runs:
            if run[0] == "fill":
                x0, x1 = run[1], run[2]
                src = paint[(x0 - x_lo) * 4:(x1 - x_lo) * 4]
                if first or all(src[k] == 255 for k in range(3, len(src), 4)):
                    row[x0 * 4:x1 * 4] = src
                else:
                    for x in range(x0, x1):
                        j = (x - x_lo) * 4
                        blend_pixel(row, x * 4, paint[j], paint[j + 1], paint[j + 2], paint[j + 3])
            else:
                x0, alphas = run[1], run[2]
                seg = bytearray(paint[(x0 - x_lo) * 4:(x0 - x_lo + len(alphas)) * 4])
                seg[3::4] = bytes(int(a * cov + 0.5) for a, cov in zip(seg[3::4], alphas))
                if first:
                    row[x0 * 4:(x0 + len(alphas)) * 4] = seg
                else:
                    for k in range(0, len(seg), 4):
                        blend_pixel(row, x0 * 4 + k, seg[k], seg[k + 1], seg[k + 2], seg[k + 3])


def render(image, scale, pw, ph):
    rows = [bytearray(pw * 4) for _ in range(ph)]
    for i, spec in enumerate(image["layers"]):
        draw_layer(rows, Layer(spec, scale, pw, ph), first=(i == 0))
    return rows


def encode_png(rows, width, height):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def decode_png(data):
    """(width, height, rows of RGBA bytes) of an 8-bit RGBA PNG; for checks."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG signature")
    pos, idat, ihdr = 8, b"", None
    while pos < len(data):
        length, = struct.unpack(">I", data[pos:pos + 4])
        tag, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0] != zlib.crc32(tag + body):
            raise ValueError(f"bad CRC in {tag!r}")
        if tag == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif tag == b"IDAT":
            idat += body
        pos += 12 + length
    w, h, depth, ctype = ihdr[0], ihdr[1], ihdr[2], ihdr[3]
    if depth != 8 or ctype != 6:
        raise ValueError("not 8-bit RGBA")
    raw = zlib.decompress(idat)
    stride = w * 4
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride if f else 0):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, rows


# --------------------------------------------------------------------------
# Building the output root
# --------------------------------------------------------------------------

def generator_version():
    with open(os.path.abspath(__file__), "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def file_digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def hand_written_files(source_dir, out_dir):
    """Paths relative to source_dir of every file to copy, sorted; an output
    root inside the source directory is not a source, nor are the games'
    folders."""
    found = []
    skip = {os.path.realpath(out_dir), os.path.realpath(os.path.join(source_dir, GAMES_DIR))}
    for root, dirs, files in os.walk(source_dir):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".")
                         and os.path.realpath(os.path.join(root, d)) not in skip)
        for name in files:
            rel = os.path.relpath(os.path.join(root, name), source_dir).replace(os.sep, "/")
            if name.startswith(".") or rel in NOT_COPIED or rel.startswith(FRAGMENTS_DIR + "/"):
                continue
            found.append(rel)
    return sorted(found)


def remove_empty_parents(directory, root):
    root = os.path.realpath(root)
    while os.path.realpath(directory).startswith(root + os.sep):
        try:
            os.rmdir(directory)
        except OSError:
            return
        directory = os.path.dirname(directory)


def write_atomic(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def copy_atomic(src, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    shutil.copyfile(src, tmp)
    os.replace(tmp, path)


def build(manifest_path, out_dir, force=False, log=print, game_dir=None):
    """Brings out_dir up to date; returns {"written": [...], "kept": n, "removed": [...]}.
    With game_dir (a folder of games/), out_dir holds the common files plus
    the game's, the game's winning where both name one file."""
    source_dir = os.path.dirname(os.path.abspath(manifest_path))
    if game_dir is not None:
        game_dir = os.path.abspath(game_dir)
        if os.path.dirname(game_dir) != os.path.join(source_dir, GAMES_DIR):
            raise ManifestError(f"--game {game_dir}: not a folder of {GAMES_DIR}/ beside the manifest")
        if not os.path.isdir(game_dir):
            raise ManifestError(f"--game {game_dir}: no such folder")
    manifest = load_manifest(manifest_path, game_dir)
    version = generator_version()

    # Every output: relative path -> (key, action). Planned whole before any write.
    plan = {}
    for img in manifest["images"]:
        entry = json.dumps(img["raw"], sort_keys=True, ensure_ascii=False)
        for rel, s, pw, ph in img["outputs"]:
            key = hashlib.sha256(f"{version}\n{rel}\n{s}\n{entry}".encode()).hexdigest()
            plan[rel] = (key, ("image", img, s, pw, ph))
    for snd in manifest["sounds"]:
        entry = json.dumps(snd["raw"], sort_keys=True, ensure_ascii=False)
        key = hashlib.sha256(f"{version}\nsound\n{entry}".encode()).hexdigest()
        plan[snd["output"]] = (key, ("sound", snd))
    for font in manifest["fonts"]:
        if not os.path.isfile(font["source"]):
            raise ManifestError(f"{font['where']}: source {font['source']} is missing; "
                                f"install the Debian package {font['package']} "
                                f"(apt-get install {font['package']})")
        if font["output"] in plan:
            raise ManifestError(f"{font['where']}: {font['output']!r} is also an image")
        key = hashlib.sha256(f"font\n{file_digest(font['source'])}".encode()).hexdigest()
        plan[font["output"]] = (key, ("copy", font["source"]))
    if os.path.realpath(out_dir) == os.path.realpath(source_dir):
        raise ManifestError("the output root must not be the manifest's directory")
    generated = set(plan)
    folders = [(source_dir, "resources/")]
    if game_dir is not None:
        folders.append((game_dir, f"resources/{GAMES_DIR}/{os.path.basename(game_dir)}/"))
    for folder, shown in folders:
        for rel in hand_written_files(folder, out_dir):
            if rel in generated:
                raise ManifestError(f"{shown}{rel} is also written by the manifest")
            if ";" in rel:
                # The build lists these files as CMake inputs, and ';' splits a CMake list.
                raise ManifestError(f"{shown}{rel}: a ';' in a hand-written file's path cannot "
                                    "be tracked by the build; rename it")
            src = os.path.join(folder, rel)
            key = hashlib.sha256(f"copy\n{file_digest(src)}".encode()).hexdigest()
            plan[rel] = (key, ("copy", src))

    stamp_path = os.path.join(out_dir, STAMP_NAME)
    old = {}
    try:
        with open(stamp_path, encoding="utf-8") as f:
            old = json.load(f).get("outputs", {})
    except (OSError, ValueError, AttributeError):
        old = {}

    result = {"written": [], "kept": 0, "removed": []}
    for rel in sorted(set(old) - set(plan)):
        path = os.path.join(out_dir, rel)
        if os.path.isfile(path):
            os.remove(path)
        remove_empty_parents(os.path.dirname(path), out_dir)
        result["removed"].append(rel)
    for rel in sorted(plan):
        key, action = plan[rel]
        path = os.path.join(out_dir, rel)
        if not force and old.get(rel) == key and os.path.isfile(path):
            result["kept"] += 1
            continue
        if action[0] == "image":
            _, img, s, pw, ph = action
            write_atomic(path, encode_png(render(img, s, pw, ph), pw, ph))
        elif action[0] == "sound":
            write_atomic(path, encode_wave(action[1]))
        else:
            copy_atomic(action[1], path)
        result["written"].append(rel)
    os.makedirs(out_dir, exist_ok=True)
    write_atomic(stamp_path, json.dumps(
        {"generator": version, "outputs": {rel: plan[rel][0] for rel in sorted(plan)}},
        indent=1, ensure_ascii=False).encode("utf-8"))
    log(f"make_resources: {len(result['written'])} written, {result['kept']} up to date, "
        f"{len(result['removed'])} removed -> {out_dir}")
    return result


# --------------------------------------------------------------------------
# Self-test
# --------------------------------------------------------------------------

def self_test():
    passed, failed = 0, 0

    def check(cond, what):
        nonlocal passed, failed
        if cond:
            passed += 1
        else:
            failed += 1
            print(f"FAILED: {what}")

    def alpha(rows, x, y):
        return rows[y][x * 4 + 3]

    def pixel(rows, x, y):
        return tuple(rows[y][x * 4:x * 4 + 4])

    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src")
        out = os.path.join(tmp, "out")
        os.makedirs(os.path.join(src, "publish", "scènes dir"))
        with open(os.path.join(src, "config.json"), "w") as f:
            f.write("{}\n")
        with open(os.path.join(src, "publish", "scènes dir", "odd name@2-x.plist"), "w") as f:
            f.write("<plist/>\n")
        font_src = os.path.join(tmp, "font.ttf")
        with open(font_src, "wb") as f:
            f.write(b"\x00\x01\x00\x00fake")
        names = {
            "circle": "publish/soft circle@2x-ü.png",
            "ring": "misc_res/ring ✓ (1).png",
            "star": "publish/sub dir/star-5.png",
            "frame": "publish/frame.png",
            "bg": "publish/bg.png",
            "grad": "misc_res/grad.png",
            "plain": "misc_res/data map.png",
            "layered": "publish/layered.png",
            "moon": "publish/moon.png",
            "moon_left": "publish/moon left.png",
        }
        manifest = {
            "fonts": {"destination": "publish",
                      "files": {"ws.ttf": {"source": font_src, "package": "fonts-fake"}}},
            "images": [
                {"name": names["circle"], "size": [20, 20], "shape": "circle",
                 "color": "#ff0000ff", "soft": 2},
                {"name": names["ring"], "size": [20, 20], "shape": "ring", "thickness": 4,
                 "color": "#00ff00"},
                {"name": names["star"], "size": [30, 30], "shape": "star", "points": 5,
                 "color": "#ffff00cc", "soft": 1},
                {"name": names["frame"], "size": [40, 20], "shape": "frame", "thickness": 3,
                 "color": "#0000ff"},
                {"name": names["bg"], "size": [480, 320], "shape": "rect", "color": "#336699"},
                {"name": names["grad"], "size": [10, 40], "shape": "gradient",
                 "color": "#000000", "color2": "#ffffff", "scales": [2]},
                {"name": names["plain"], "size": [8, 4], "shape": "checker", "cell": 2,
                 "color": "#000000", "color2": "#ffffff00", "plain": True},
                {"name": names["layered"], "size": [20, 20], "shape": "rect", "color": "#ffffff",
                 "layers": [{"shape": "circle", "size": [10, 10], "color": "#000000"}]},
                {"name": names["moon"], "size": [20, 20], "shape": "crescent", "cut": 0.5,
                 "color": "#ffffff", "scales": [2]},
                {"name": names["moon_left"], "size": [20, 20], "shape": "crescent", "cut": 0.5,
                 "direction": "left", "color": "#ffffff", "scales": [2]},
            ],
            "sounds": [
                {"name": "publish/click.mp3", "seconds": 0.1, "frequency": 1000, "wave": "square"},
            ],
        }
        mpath = os.path.join(src, "manifest.json")
        with open(mpath, "w", encoding="utf-8") as f:
            json.dump(manifest, f, ensure_ascii=False)

        os.makedirs(os.path.join(src, FRAGMENTS_DIR))
        with open(os.path.join(src, FRAGMENTS_DIR, "extra.json"), "w", encoding="utf-8") as f:
            json.dump({"images": [{"name": "publish/extra.png", "size": [4, 4], "shape": "rect",
                                   "color": "#ffffff", "plain": True}]}, f)

        first = build(mpath, out, log=lambda _: None)
        check(first["kept"] == 0 and first["written"], "first run writes everything")
        check(os.path.exists(os.path.join(out, "publish", "extra.png")),
              "an image of a manifest.d fragment is drawn")
        check(not os.path.exists(os.path.join(out, FRAGMENTS_DIR)), "fragments are not copied")
        # A game's folder: left out of the common root, built with --game
        # into a root of its own over the common files.
        game = os.path.join(src, GAMES_DIR, "dots")
        os.makedirs(os.path.join(game, FRAGMENTS_DIR))
        os.makedirs(os.path.join(game, "scenes"))
        with open(os.path.join(game, FRAGMENTS_DIR, "dots.json"), "w", encoding="utf-8") as f:
            json.dump({"images": [{"name": "publish/extra.png", "size": [2, 2], "shape": "rect",
                                   "color": "#ff0000", "plain": True}]}, f)
        with open(os.path.join(game, "scenes", "l1.txt"), "w") as f:
            f.write("dots")
        common = build(mpath, out, log=lambda _: None)
        check(not any(r.startswith(GAMES_DIR + "/") for r in common["written"]) and
              not os.path.exists(os.path.join(out, GAMES_DIR)),
              "a game's folder is not copied into the common root")
        game_out = os.path.join(tmp, "out-dots")
        build(mpath, game_out, log=lambda _: None, game_dir=game)
        with open(os.path.join(game_out, "scenes", "l1.txt")) as f:
            check(f.read() == "dots", "a game's hand-written file is in its root")
        with open(os.path.join(game_out, "publish", "extra.png"), "rb") as f:
            gw, gh, _ = decode_png(f.read())
        check((gw, gh) == (2 * PLAIN_SCALE, 2 * PLAIN_SCALE), "a game's image replaces the common one of the same name")
        check(os.path.exists(os.path.join(game_out, "publish", "click.mp3")),
              "a game's root holds the common files")
        try:
            build(mpath, game_out, log=lambda _: None, game_dir=os.path.join(tmp, "elsewhere"))
            check(False, "a game folder outside games/ is refused")
        except ManifestError:
            check(True, "a game folder outside games/ is refused")
        badsrc = os.path.join(tmp, "badsrc")
        os.makedirs(os.path.join(badsrc, FRAGMENTS_DIR))
        with open(os.path.join(badsrc, "manifest.json"), "w") as f:
            json.dump({}, f)
        with open(os.path.join(badsrc, FRAGMENTS_DIR, "bad.json"), "w") as f:
            json.dump({"fonts": {}}, f)
        try:
            load_manifest(os.path.join(badsrc, "manifest.json"))
            check(False, "a fragment with another key is refused")
        except ManifestError as e:
            check("manifest.d/bad.json" in str(e), f"the refusal names the fragment: {e}")

        def read(rel):
            with open(os.path.join(out, rel), "rb") as f:
                data = f.read()
            return data, decode_png(data)

        def in_folder(name, folder):
            sp, rest = name.split("/", 1)
            return f"{sp}/{folder}/{rest}"

        # Sizes at x2 and x4, in the resolution folders and not at the search path root.
        for key, (w, h) in (("circle", (20, 20)), ("ring", (20, 20)), ("star", (30, 30)),
                            ("bg", (480, 320))):
            for folder, s in (("resources-iphonehd", 2), ("resources-ipadhd", 4)):
                data, (pw, ph, _) = read(in_folder(names[key], folder))
                check(data[:8] == b"\x89PNG\r\n\x1a\n", f"{key} x{s}: PNG signature")
                check((pw, ph) == (w * s, h * s), f"{key} x{s}: {pw}x{ph} pixels")
            check(not os.path.exists(os.path.join(out, names[key])), f"{key}: not at the root")
        check(not os.path.exists(os.path.join(out, in_folder(names["grad"], "resources-ipadhd"))),
              "scales [2] writes no x4")
        _, (pw, ph, prow) = read(names["plain"])
        check((pw, ph) == (16, 8), "plain image at x2 at the search path root")
        check(pixel(prow, 0, 0) == (0, 0, 0, 255) and alpha(prow, 4, 0) == 0,
              "checker cells alternate, transparent colour kept")
        check(not os.path.exists(os.path.join(out, in_folder(names["plain"], "resources-iphonehd"))),
              "plain image not in a resolution folder")

        # Soft circle: transparent corners, opaque centre, intermediate alpha at the edge.
        _, (pw, ph, rows) = read(in_folder(names["circle"], "resources-ipadhd"))
        corners = [alpha(rows, x, y) for x in (0, pw - 1) for y in (0, ph - 1)]
        check(corners == [0, 0, 0, 0], f"circle corners transparent: {corners}")
        check(pixel(rows, pw // 2, ph // 2) == (255, 0, 0, 255), "circle centre opaque red")
        mid = [alpha(rows, x, ph // 2) for x in range(pw // 2)]
        partial = [a for a in mid if 0 < a < 255]
        check(len(partial) >= 4, f"soft edge has intermediate alpha values: {partial}")
        check(mid == sorted(mid), "alpha rises monotonically towards the centre")
        check(all(rows[y] == rows[ph - 1 - y] for y in range(ph)), "circle symmetric top to bottom")

        _, (pw, ph, rows) = read(in_folder(names["ring"], "resources-iphonehd"))
        check(alpha(rows, pw // 2, ph // 2) == 0, "ring centre transparent")
        check(alpha(rows, 2, ph // 2) == 255 and alpha(rows, 0, 0) == 0, "ring band opaque, corner clear")

        _, (pw, ph, rows) = read(in_folder(names["star"], "resources-iphonehd"))
        check(pixel(rows, pw // 2, ph // 2) == (255, 255, 0, 0xcc), "star centre keeps colour alpha")
        check(alpha(rows, 0, ph - 1) == 0 and alpha(rows, pw - 1, ph - 1) == 0, "star corners clear")
        check(alpha(rows, pw // 2, 1) > 0, "star top point reaches the top")

        _, (pw, ph, rows) = read(in_folder(names["frame"], "resources-iphonehd"))
        check(alpha(rows, pw // 2, ph // 2) == 0 and alpha(rows, 0, 0) == 255
              and alpha(rows, pw // 2, 2) == 255, "frame: opaque border, transparent centre")

        _, (pw, ph, rows) = read(in_folder(names["bg"], "resources-ipadhd"))
        check(all(r == rows[0] for r in rows) and rows[0] == bytes((0x33, 0x66, 0x99, 255)) * pw,
              "flat background is one opaque colour")

        _, (pw, ph, rows) = read(in_folder(names["grad"], "resources-iphonehd"))
        check(pixel(rows, 0, 0)[0] < 8 and pixel(rows, 0, ph - 1)[0] > 247,
              "vertical gradient runs from color at the top to color2 at the bottom")

        _, (pw, ph, rows) = read(in_folder(names["layered"], "resources-iphonehd"))
        check(pixel(rows, pw // 2, ph // 2) == (0, 0, 0, 255) and pixel(rows, 1, 1) == (255, 255, 255, 255),
              "a layer is drawn over the base")

        # Crescent opening to the right: solid back on the left, the cut-out
        # disc clears the centre and the right side; "left" is its mirror.
        _, (pw, ph, rows) = read(in_folder(names["moon"], "resources-iphonehd"))
        check(alpha(rows, 2, ph // 2) == 255 and alpha(rows, pw // 2, ph // 2) == 0
              and alpha(rows, pw - 3, ph // 2) == 0, "crescent: back opaque, centre and open side clear")
        check(alpha(rows, pw // 2, 1) == 255 and alpha(rows, pw // 2, ph - 2) == 255,
              "crescent: the horns reach over the top and bottom of the centre")
        _, (_, _, mirrored) = read(in_folder(names["moon_left"], "resources-iphonehd"))
        check(all(bytes(mirrored[y][x * 4:x * 4 + 4]) == bytes(rows[y][(pw - 1 - x) * 4:(pw - x) * 4])
                  for y in range(ph) for x in range(pw)), "crescent \"left\" mirrors \"right\"")

        with open(os.path.join(out, "publish", "click.mp3"), "rb") as f:
            wav = f.read()
        riff, _, wave, fmt, _, codec, channels, rate, _, _, bits, data, size = struct.unpack(
            "<4sI4s4sIHHIIHH4sI", wav[:44])
        check((riff, wave, fmt, data) == (b"RIFF", b"WAVE", b"fmt ", b"data")
              and (codec, channels, rate, bits) == (1, 1, SOUND_RATE, 16),
              "sound written as 16-bit mono PCM WAVE data under its own name")
        check(size == len(wav) - 44 == round(0.1 * SOUND_RATE) * 2, f"sound length: {size} bytes")
        peak = max(abs(v) for (v,) in struct.iter_unpack("<h", wav[44:]))
        check(8000 < peak <= 16384, f"sound volume 0.5 gives a half-scale peak: {peak}")

        with open(os.path.join(out, "publish", "ws.ttf"), "rb") as f:
            check(f.read() == b"\x00\x01\x00\x00fake", "font copied to the destination")
        check(os.path.isfile(os.path.join(out, "config.json")), "config.json copied")
        check(os.path.isfile(os.path.join(out, "publish", "scènes dir", "odd name@2-x.plist")),
              "hand-written file with an odd name copied with its path")
        check(not os.path.exists(os.path.join(out, "manifest.json")), "manifest not copied")

        # Incremental: nothing changes, then one entry changes, then one leaves.
        second = build(mpath, out, log=lambda _: None)
        check(second["written"] == [] and second["removed"] == [], f"second run writes nothing: {second}")
        manifest["images"][0]["color"] = "#ff0000"
        removed = manifest["images"].pop(1)
        with open(mpath, "w", encoding="utf-8") as f:
            json.dump(manifest, f, ensure_ascii=False)
        third = build(mpath, out, log=lambda _: None)
        expect = sorted(in_folder(names["circle"], f) for f in ("resources-iphonehd", "resources-ipadhd"))
        check(third["written"] == expect, f"only the changed entry is rewritten: {third['written']}")
        check(not os.path.exists(os.path.join(out, in_folder(removed["name"], "resources-ipadhd"))),
              "a removed entry's outputs are deleted")
        os.remove(os.path.join(src, "publish", "scènes dir", "odd name@2-x.plist"))
        fourth = build(mpath, out, log=lambda _: None)
        check(fourth["removed"] == ["publish/scènes dir/odd name@2-x.plist"]
              and not os.path.exists(os.path.join(out, "publish", "scènes dir"))
              and os.path.isdir(os.path.join(out, "publish")),
              f"a removed hand-written file goes with its emptied folder: {fourth['removed']}")

        # Bad manifests exit 1 with a message naming the entry.
        bad_cases = [
            ({"name": "publish/blob.png", "size": [4, 4], "shape": "blob", "color": "#fff"},
             ["images[0] \"publish/blob.png\"", "unknown shape 'blob'"]),
            ({"name": "publish/nosize.png", "shape": "circle", "color": "#ffffff"},
             ["images[0] \"publish/nosize.png\"", "missing \"size\""]),
            ({"name": "publish/logo.jpg", "size": [4, 4], "shape": "rect", "color": "#ffffff"},
             ["\"publish/logo.jpg\"", "JPEG"]),
            ({"name": "publish/c.png", "size": [4, 4], "shape": "rect", "color": "red"},
             ["\"publish/c.png\"", "color"]),
            ({"name": "elsewhere/c.png", "size": [4, 4], "shape": "rect", "color": "#ffffff"},
             ["\"elsewhere/c.png\"", "search path"]),
            ({"name": "publish/big.png", "size": [600, 4], "shape": "rect", "color": "#ffffff"},
             ["\"publish/big.png\"", "2400x16"]),
            ({"name": "publish/k.png", "size": [4, 4], "shape": "rect", "color": "#ffffff", "radius": 2},
             ["\"publish/k.png\"", "'radius'"]),
            ({"name": "publish/m.png", "size": [4, 4], "shape": "crescent", "color": "#ffffff", "cut": 0},
             ["\"publish/m.png\"", "cut"]),
            ({"name": "publish/m.png", "size": [4, 4], "shape": "crescent", "color": "#ffffff", "cut": 1.5},
             ["\"publish/m.png\"", "cut"]),
            ({"name": "publish/m.png", "size": [4, 4], "shape": "crescent", "color": "#ffffff",
              "direction": "up"}, ["\"publish/m.png\"", "direction"]),
        ]
        bad_cases = [({"images": [entry]}, words) for entry, words in bad_cases] + [
            ({"sounds": [{"name": "publish/s.wav", "seconds": 0}]},
             ["sounds[0] (publish/s.wav)", "seconds"]),
            ({"sounds": [{"name": "publish/s.wav", "seconds": 1, "wave": "saw"}]},
             ["(publish/s.wav)", "wave"]),
            ({"sounds": [{"name": "nowhere/s.wav", "seconds": 1}]},
             ["(nowhere/s.wav)", "search path"]),
        ]
        script = os.path.abspath(__file__)
        for i, (doc, words) in enumerate(bad_cases):
            bad_path = os.path.join(tmp, f"bad{i}.json")
            with open(bad_path, "w", encoding="utf-8") as f:
                json.dump(doc, f)
            p = subprocess.run([sys.executable, script, "--manifest", bad_path,
                                "--out", os.path.join(tmp, f"bad-out{i}")],
                               capture_output=True, text=True)
            check(p.returncode == 1 and all(w in p.stderr for w in words),
                  f"bad manifest {i} exits 1 naming {words}: rc={p.returncode} {p.stderr.strip()}")
            check(not os.path.exists(os.path.join(tmp, f"bad-out{i}")), f"bad manifest {i} writes nothing")

        dup_path = os.path.join(tmp, "dup.json")
        with open(dup_path, "w") as f:
            e = {"name": "publish/d.png", "size": [4, 4], "shape": "rect", "color": "#ffffff"}
            json.dump({"images": [e, e]}, f)
        p = subprocess.run([sys.executable, script, "--manifest", dup_path, "--out", os.path.join(tmp, "d")],
                           capture_output=True, text=True)
        check(p.returncode == 1 and "images[1] \"publish/d.png\"" in p.stderr, "duplicate name refused")

        font_path = os.path.join(tmp, "nofont.json")
        with open(font_path, "w") as f:
            json.dump({"fonts": {"files": {"yh.ttf": {"source": os.path.join(tmp, "absent.ttc"),
                                                      "package": "fonts-wqy-microhei"}}}}, f)
        p = subprocess.run([sys.executable, script, "--manifest", font_path, "--out", os.path.join(tmp, "f")],
                           capture_output=True, text=True)
        check(p.returncode == 1 and "fonts-wqy-microhei" in p.stderr and "yh.ttf" in p.stderr,
              f"missing font names the package: {p.stderr.strip()}")

        semi = os.path.join(tmp, "semi")
        os.makedirs(semi)
        with open(os.path.join(semi, "manifest.json"), "w") as f:
            f.write("{}")
        with open(os.path.join(semi, "a;b.plist"), "w") as f:
            f.write("x")
        try:
            build(os.path.join(semi, "manifest.json"), os.path.join(tmp, "semi-out"), log=lambda _: None)
            check(False, "a ';' in a hand-written file name is refused")
        except ManifestError as e:
            check("a;b.plist" in str(e), f"a ';' in a hand-written file name is refused: {e}")

    print(f"make_resources self-test: {passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Generate the demo resource root.")
    parser.add_argument("--manifest", default=os.path.join(here, "..", "resources", "manifest.json"))
    parser.add_argument("--out", help="output resource root")
    parser.add_argument("--game", help="a folder of games/ beside the manifest: build that "
                        "game's root (the common files plus the game's)")
    parser.add_argument("--force", action="store_true", help="rewrite every output")
    parser.add_argument("--quiet", action="store_true", help="print nothing on success")
    parser.add_argument("--self-test", action="store_true", help="run the generator's own checks")
    args = parser.parse_args(argv)
    if args.self_test:
        return self_test()
    if not args.out:
        parser.error("--out is required")
    try:
        build(args.manifest, args.out, force=args.force,
              log=(lambda _: None) if args.quiet else print, game_dir=args.game)
    except ManifestError as e:
        print(f"make_resources: error: {args.manifest}: {e}", file=sys.stderr)
        return 1
    except OSError as e:
        print(f"make_resources: error: {e.filename}: {e.strerror}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
