#!/usr/bin/env python3
"""Writes the demo's studio scene: studio_row.csd, the editor document of a
row of four sprites from the demo sheet (disc, square, triangle, ring), and
studio_row.csb, the same scene in the binary form, made by flatc against
engine/editor-support/studio/csb.fbs (the root entry carries no options;
every sprite entry carries the sprite options table).

    python3 make_studio.py        # writes studio_row.csd and studio_row.csb here
"""
import json
import os
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCHEMA = os.path.normpath(os.path.join(HERE, "..", "..", "..", "engine", "editor-support", "studio", "csb.fbs"))
FRAMES = ["disc.png", "square.png", "triangle.png", "ring.png"]
STEP = 48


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


def csb():
    doc = {"version": "3.10.0.0", "textures": ["sheet.plist"], "texturePngs": [],
           "nodeTree": {"classname": "Node", "children": [sprite_entry(i, f) for i, f in enumerate(FRAMES)]},
           "animationList": []}
    with open(SCHEMA) as f:
        schema = f.read().replace("data:CSBOptionsData (id: 0);", "data:CSBSpriteOptionsTable (id: 0);")
    tmp = tempfile.mkdtemp()
    try:
        fbs = os.path.join(tmp, "scene.fbs")
        with open(fbs, "w") as f:
            f.write(schema)
        src = os.path.join(tmp, "studio_row.json")
        with open(src, "w") as f:
            json.dump(doc, f)
        subprocess.check_call(["flatc", "-b", "--no-warnings", "-o", tmp, fbs, src])
        shutil.copy(os.path.join(tmp, "studio_row.bin"), os.path.join(HERE, "studio_row.csb"))
    finally:
        shutil.rmtree(tmp)


def main():
    with open(os.path.join(HERE, "studio_row.csd"), "w") as f:
        f.write(csd())
    csb()


if __name__ == "__main__":
    main()
