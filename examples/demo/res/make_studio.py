#!/usr/bin/env python3
"""Writes the demo's studio scene: studio_row.csd, the editor document of a
row of four sprites from the demo sheet (disc, square, triangle, ring), and
studio_row.csb, the same scene in the binary form, made by flatc against
engine/kits/editor-support/studio/csb.fbs (the root entry carries no options;
every sprite entry carries the sprite options table); studio_panel.csb, a
panel of a button, a check box, a slider and a loading bar from the sheet's
frames, and studio_views.csb, a list view of five text rows beside a page
view of two pages. Those two mix options tables, which flatc's JSON form
cannot, so `Writer` lays them out from the schema itself. studio_runner.csb
holds one armature node of studio_runner.ExportJson, a two-bone figure
(armature "studio_runner", as the node names it after its file) looping
"run" over its own sheet (studio_runner.png with studio_runner.plist).

    python3 make_studio.py        # writes the .csd, the four .csb files and the runner here
"""
import json
import os
import re
import struct
import shutil
import subprocess
import tempfile

from make_armature import figure, plist as figure_plist, sheet as figure_sheet

HERE = os.path.dirname(os.path.abspath(__file__))
SCHEMA = os.path.normpath(os.path.join(HERE, "..", "..", "..", "engine", "editor-support", "studio", "csb.fbs"))
FRAMES = ["disc.png", "square.png", "triangle.png", "ring.png"]
STEP = 48


SCALARS = {"bool": ("<B", 1), "ubyte": ("<B", 1), "byte": ("<b", 1), "short": ("<h", 2), "ushort": ("<H", 2),
           "int": ("<i", 4), "uint": ("<I", 4), "float": ("<f", 4), "long": ("<q", 8), "double": ("<d", 8)}


def parse_schema(text):
    text = re.sub(r"//[^\n]*", "", text)
    structs, tables = {}, {}
    for kind, name, body in re.findall(r"\b(struct|table)\s+(\w+)\s*\{([^}]*)\}", text):
        fields = []
        for m in re.finditer(r"(\w+)\s*:\s*(\[?\w+\]?)[^;]*?(?:\(\s*id:\s*(\d+)[^)]*\))?\s*;", body):
            fields.append((m.group(1), m.group(2), int(m.group(3)) if m.group(3) else None))
        if kind == "struct":
            structs[name] = [(f, t) for f, t, _ in fields]
        else:
            tables[name] = {f: (t, i) for f, t, i in fields}
    return structs, tables


class Writer:
    """Lays a buffer out front to back: every offset points forward, each
    table's vtable sits just before it."""

    def __init__(self, schema_text):
        self.structs, self.tables = parse_schema(schema_text)
        self.buf = bytearray()
        self.pending = []  # (field position, kind, type, value)

    def align(self, n):
        while len(self.buf) % n:
            self.buf.append(0)

    def struct_bytes(self, name, value):
        out = b""
        for f, t in self.structs[name]:
            out += struct.pack(SCALARS[t][0], value[f])
        return out

    def struct_align(self, name):
        return max(SCALARS[t][1] for _, t in self.structs[name])

    def write_table(self, name, values):
        fields = self.tables[name]
        inline = []  # (id, bytes, align, pending)
        for field, value in values.items():
            if isinstance(value, tuple):  # (actual table type, values)
                t, fid = fields[field][0], fields[field][1]
                inline.append((fid, b"\0\0\0\0", 4, ("table", value[0], value[1])))
                continue
            t, fid = fields[field]
            if t in SCALARS:
                inline.append((fid, struct.pack(SCALARS[t][0], value), SCALARS[t][1], None))
            elif t in self.structs:
                inline.append((fid, self.struct_bytes(t, value), self.struct_align(t), None))
            elif t == "string":
                inline.append((fid, b"\0\0\0\0", 4, ("string", None, value)))
            elif t.startswith("["):
                inline.append((fid, b"\0\0\0\0", 4, ("vector", t[1:-1], value)))
            else:
                inline.append((fid, b"\0\0\0\0", 4, ("table", t, value)))
        inline.sort(key=lambda e: -e[2])
        nfields = max([e[0] for e in inline] + [-1]) + 1
        # The table body: soffset, then the fields largest first.
        layout, size = [], 4
        for e in inline:
            while size % e[2]:
                size += 1
            layout.append((e, size))
            size += len(e[1])
        vt_size = 4 + 2 * nfields
        self.align(8)
        start = len(self.buf)
        table_pos = start + vt_size
        pad = (-table_pos) % 8
        table_pos += pad
        vtable = [0] * nfields
        for e, off in layout:
            vtable[e[0]] = off
        self.buf += struct.pack("<HH", vt_size, size) + b"".join(struct.pack("<H", v) for v in vtable)
        self.buf += b"\0" * pad
        body = bytearray(size)
        struct.pack_into("<i", body, 0, table_pos - start)
        for e, off in layout:
            body[off:off + len(e[1])] = e[1]
        self.buf += body
        for e, off in layout:
            if e[3]:
                self.pending.append((table_pos + off,) + e[3])
        return table_pos

    def patch(self, at):
        struct.pack_into("<I", self.buf, at, len(self.buf) - at)

    def write_string(self, at, s):
        self.align(4)
        self.patch(at)
        data = s.encode()
        self.buf += struct.pack("<I", len(data)) + data + b"\0"

    def flush(self):
        while self.pending:
            at, kind, t, value = self.pending.pop(0)
            if kind == "string":
                self.write_string(at, value)
            elif kind == "table":
                self.align(8)
                if isinstance(value, tuple):
                    t, value = value
                pos = self.write_table(t, value)
                struct.pack_into("<I", self.buf, at, pos - at)
            elif kind == "vector":
                self.align(4)
                self.patch(at)
                base = len(self.buf)
                self.buf += struct.pack("<I", len(value)) + b"\0" * (4 * len(value))
                for i, item in enumerate(value):
                    slot = base + 4 + 4 * i
                    if t == "string":
                        self.pending.append((slot, "string", None, item))
                    elif isinstance(item, tuple):
                        self.pending.append((slot, "table", item[0], item[1]))
                    else:
                        self.pending.append((slot, "table", t, item))

    def finish(self, root_type, values):
        self.buf += b"\0" * 8  # the root offset, then padding
        pos = self.write_table(root_type, values)
        struct.pack_into("<I", self.buf, 0, pos)
        self.flush()
        self.align(8)
        return bytes(self.buf)


def csd():
    sprites = "".join(
        '          <AbstractNodeData Name="%s" Tag="%d" ctype="SpriteObjectData">\n'
        '            <Position X="%d" Y="0" />\n            <Scale ScaleX="1" ScaleY="1" />\n'
        '            <AnchorPoint ScaleX="0.5" ScaleY="0.5" />\n'
        '            <CColor A="255" R="255" G="255" B="255" />\n'
        '            <FileData Type="PlistSubImage" Path="%s" Plist="sheet.plist" />\n'
        '            <BlendFunc Src="1" Dst="771" />\n'
        "          </AbstractNodeData>\n" % (frame[:-4], i + 1, i * STEP, frame)
        for i, frame in enumerate(FRAMES))
    return ("<GameFile>\n"
            '  <PropertyGroup Name="studio_row" Type="Node" Version="3.10.0.0" />\n'
            '  <Content ctype="GameProjectContent">\n    <Content>\n'
            '      <Animation Duration="0" Speed="1.0" />\n'
            '      <ObjectData Name="studio_row" ctype="GameNodeObjectData">\n'
            '        <Size X="0" Y="0" />\n        <Children>\n%s        </Children>\n'
            "      </ObjectData>\n    </Content>\n  </Content>\n</GameFile>\n" % sprites)


def sprite_entry(i, frame):
    return {"classname": "Sprite", "options": {"data": {
        "nodeOptions": {"name": frame[:-4], "tag": i + 1, "position": {"x": i * STEP, "y": 0},
                        "scale": {"x": 1, "y": 1}, "anchorPoint": {"x": 0.5, "y": 0.5},
                        "color": {"a": 255, "r": 255, "g": 255, "b": 255}, "size": {"width": 0, "height": 0}},
        "fileNameData": {"path": frame, "plistFile": "sheet.plist", "resourceType": 1},
        "blendFunc": {"src": 1, "dst": 771}}}}


def flatc_scene(name, table, doc):
    """One scene whose option entries are all of `table`: a copy of the
    schema types the options wrapper as that table so flatc can write it."""
    with open(SCHEMA) as f:
        schema = f.read().replace("data:CSBOptionsData (id: 0);", "data:%s (id: 0);" % table)
    tmp = tempfile.mkdtemp()
    try:
        fbs = os.path.join(tmp, "scene.fbs")
        with open(fbs, "w") as f:
            f.write(schema)
        src = os.path.join(tmp, name + ".json")
        with open(src, "w") as f:
            json.dump(doc, f)
        subprocess.check_call(["flatc", "-b", "--no-warnings", "-o", tmp, fbs, src])
        shutil.copy(os.path.join(tmp, name + ".bin"), os.path.join(HERE, name + ".csb"))
    finally:
        shutil.rmtree(tmp)


def csb():
    doc = {"version": "3.10.0.0", "textures": ["sheet.plist"], "texturePngs": [],
           "nodeTree": {"classname": "Node", "children": [sprite_entry(i, f) for i, f in enumerate(FRAMES)]},
           "animationList": []}
    flatc_scene("studio_row", "CSBSpriteOptionsTable", doc)


# The runner: a green bar of legs and body with a pale blue head, small
# enough for the gap under the clipped region.
RUNNER_BODY = (8, 24, (110, 210, 120))
RUNNER_HEAD = (12, 12, (170, 220, 250))


def runner_sheet():
    return figure_sheet(RUNNER_BODY, RUNNER_HEAD, lambda x, y, w, h: 1 <= x < w - 1)


def runner_plist():
    return figure_plist(RUNNER_BODY, RUNNER_HEAD, "runner", "studio_runner.png")


def runner_armature():
    """"run" leans the body forward and back and bobs the head, looping
    over 16 frames."""
    run = {
        "name": "run", "dr": 16, "to": 0, "drTW": 16, "lp": True, "twE": 0,
        "mov_bone_data": [
            {"name": "body", "dl": 0, "frame_data": [
                {"dI": 0, "fi": 0, "dr": 8, "kX": -0.25, "kY": 0.25},
                {"dI": 0, "fi": 8, "dr": 8, "kX": 0.1, "kY": -0.1},
                {"dI": 0, "fi": 16, "dr": 0, "kX": -0.25, "kY": 0.25},
            ]},
            {"name": "head", "dl": 0, "frame_data": [
                {"dI": 0, "fi": 0, "dr": 8, "x": 0, "y": 0},
                {"dI": 0, "fi": 8, "dr": 8, "x": 0, "y": 2},
                {"dI": 0, "fi": 16, "dr": 0, "x": 0, "y": 0},
            ]},
        ],
    }
    return figure("studio_runner", "runner", "studio_runner.png", RUNNER_BODY, RUNNER_HEAD, 12, 27, run)


def runner_csb():
    """A plain root holding the armature node, which plays "run" in a loop
    from the start."""
    doc = {"version": "3.10.0.0", "nodeTree": {"classname": "Node", "children": [{
        "classname": "ArmatureNode", "options": {"data": {
            "nodeOptions": {"name": "runner", "position": {"x": 0, "y": 0}, "scale": {"x": 1, "y": 1},
                            "anchorPoint": {"x": 0.5, "y": 0.5}, "alpha": 255, "visible": True,
                            "color": {"a": 255, "r": 255, "g": 255, "b": 255}},
            "fileData": {"resourceType": 0, "path": "res/studio_runner.ExportJson"},
            "isLoop": True, "isAutoPlay": True, "currentAnimationName": "run"}}}]}}
    flatc_scene("studio_runner", "CSBArmatureNodeOptionsTable", doc)


def node(name, x, y, w=0, h=0, tag=0, touch=False, anchor=(0.5, 0.5)):
    return {"name": name, "tag": tag, "visible": True, "alpha": 255, "position": {"x": x, "y": y},
            "scale": {"x": 1, "y": 1}, "anchorPoint": {"x": anchor[0], "y": anchor[1]},
            "color": {"a": 255, "r": 255, "g": 255, "b": 255}, "size": {"width": w, "height": h},
            "touchEnabled": touch}


def frame(name):
    return {"path": name, "plistFile": "sheet.plist", "resourceType": 1}


def entry(classname, table, options, children=()):
    e = {"classname": classname, "options": {"data": (table, options)}}
    if children:
        e["children"] = list(children)
    return e


def panel_csb():
    """A panel of a button, a check box, a slider and a loading bar made from
    the demo sheet's frames."""
    w = Writer(open(SCHEMA).read())
    widgets = [
        entry("Button", "CSBButtonOptionsTable", {
            "widgetOptions": node("go", 40, 70, 64, 24, touch=True), "normalData": frame("button.png"),
            "pressedData": frame("button_down.png"), "text": "Go", "fontSize": 14,
            "textColor": {"a": 255, "r": 255, "g": 255, "b": 255}, "scale9Enabled": True,
            "scale9Size": {"width": 64, "height": 24}, "displaystate": True}),
        entry("CheckBox", "CSBCheckBoxOptionsTable", {
            "widgetOptions": node("tick", 104, 70, 24, 24, touch=True), "backGroundBoxData": frame("square.png"),
            "frontCrossData": frame("disc.png"), "selectedState": True, "displaystate": True}),
        entry("Slider", "CSBSliderOptionsTable", {
            "widgetOptions": node("level", 64, 40, 110, 16, touch=True), "barFileNameData": frame("track.png"),
            "progressBarData": frame("fill.png"), "ballNormalData": frame("knob.png"), "percent": 50,
            "displaystate": True}),
        entry("LoadingBar", "CSBLoadingBarOptionsTable", {
            "widgetOptions": node("load", 64, 14, 110, 12), "textureData": frame("fill.png"), "percent": 80,
            "direction": 1}),
    ]
    root = entry("Panel", "CSBPanelOptionsTable", {
        "widgetOptions": node("studio_panel", 0, 0, 128, 88, anchor=(0, 0)), "colorType": 1,
        "bgColor": {"a": 255, "r": 30, "g": 50, "b": 90}, "bgColorOpacity": 200}, widgets)
    data = w.finish("CSBRootTable", {"version": "3.10.0.0", "textures": ["sheet.plist"], "nodeTree": root})
    with open(os.path.join(HERE, "studio_panel.csb"), "wb") as f:
        f.write(data)


def text(name, label, x, y, size=10):
    return entry("Text", "CSBTextOptionsTable", {
        "widgetOptions": node(name, x, y, anchor=(0, 0)), "fontName": "arial", "fontSize": size, "text": label})


def views_csb():
    """A list view of five text rows and a page view of two pages, each
    page a panel with a title."""
    w = Writer(open(SCHEMA).read())
    colour = {"a": 255, "r": 20, "g": 30, "b": 60}
    rows = [text("row%d" % i, "Row %d" % i, 0, 0) for i in range(1, 6)]
    listview = entry("ListView", "CSBListViewOptionsTable", {
        "widgetOptions": node("rows", 0, 0, 56, 36, anchor=(0, 0)), "clipEnabled": True, "colorType": 1,
        "bgColor": colour, "innerSize": {"width": 56, "height": 60}, "direction": 1, "itemMargin": 0,
        "directionType": "Vertical", "horizontalType": "Align_Left"}, rows)
    pages = [entry("Panel", "CSBPanelOptionsTable", {
        "widgetOptions": node("page%d" % i, 0, 0, 52, 36, anchor=(0, 0)), "colorType": 1,
        "bgColor": {"a": 255, "r": 60 + 60 * i, "g": 40, "b": 80}},
        [text("title%d" % i, "Page %d" % i, 6, 12, 11)]) for i in (1, 2)]
    pageview = entry("PageView", "CSBPageViewOptionsTable", {
        "widgetOptions": node("pages", 62, 0, 52, 36, anchor=(0, 0)), "clipEnabled": True, "colorType": 1,
        "bgColor": colour}, pages)
    root = {"classname": "Node", "children": [listview, pageview]}
    data = w.finish("CSBRootTable", {"version": "3.10.0.0", "nodeTree": root})
    with open(os.path.join(HERE, "studio_views.csb"), "wb") as f:
        f.write(data)


def main():
    with open(os.path.join(HERE, "studio_row.csd"), "w") as f:
        f.write(csd())
    csb()
    panel_csb()
    views_csb()
    with open(os.path.join(HERE, "studio_runner.png"), "wb") as f:
        f.write(runner_sheet())
    with open(os.path.join(HERE, "studio_runner.plist"), "w") as f:
        f.write(runner_plist())
    with open(os.path.join(HERE, "studio_runner.ExportJson"), "w") as f:
        json.dump(runner_armature(), f, indent=1)
        f.write("\n")
    runner_csb()


if __name__ == "__main__":
    main()
