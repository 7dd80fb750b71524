#!/usr/bin/env python3
"""Writes the files of src/studio_extras.lua:

- ui/banner.ccbi: a script-controlled builder document (controller
  "Banner") of 56 x 36 points: a disc of the demo sheet sliding right and
  back over two seconds in a sequence "slide" that plays itself and chains
  to itself, with a callback keyframe "1:onTurn" at the turn, and a small
  control button "Tap" whose touch-up calls "onTap". Written with the
  encoder of tests/fixtures/builder/make_ccbi.py.
- extras_scene.json: an editor scene of two game objects, a "CCSprite"
  record (switch_thumb.png) and a "CCArmature" record (the demo's swinger
  of armature.ExportJson) playing its "selectedactionname" "swing".
- extras_panel.json: an old UI file (0.2.4.9) of a panel holding an image
  view of switch_on.png and a button of switch_off.png.

    python3 make_extras.py        # writes the three files here
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tests", "fixtures", "builder"))
from make_ccbi import Doc, node, p, seq  # noqa: E402

TOUCH_UP_INSIDE = 1 << 5
DOCUMENT_ROOT = 1


def banner():
    slide = {0: [("position", "position", [(0, 1, 0, 8, 26), (1, 1, 0, 48, 26), (2, 1, 0, 8, 26)])]}
    disc = node("CCSprite", anims=slide, props=[
        p("position", "position", 8, 26, 0), p("spriteFrame", "displayFrame", "res/sheet.plist", "disc.png"),
        p("scale", "scale", 0.35, 0.35, 0)])
    button = node("CCControlButton", props=[
        p("string", "title|1", "Tap"), p("fontTTF", "titleTTF|1", "DejaVu Sans"),
        p("floatScale", "titleTTFSize|1", 9, 0), p("size", "preferedSize", 40, 14, 0),
        p("spriteFrame", "backgroundSpriteFrame|1", "res/sheet.plist", "button.png"),
        p("position", "position", 28, 7, 0),
        p("controlBlock", "ccControl", "onTap", DOCUMENT_ROOT, TOUCH_UP_INSIDE)])
    root = node("CCNode", controller="Banner", props=[p("size", "contentSize", 56, 36, 0)],
                children=[disc, button])
    return Doc(root, js=True, autoplay=0,
               sequences=[seq(0, "slide", 2, chained=0, callbacks=[(1, "onTurn", DOCUMENT_ROOT)])])


def component(cls, path, **extra):
    rec = {"classname": cls, "name": cls.lower(), "fileData": {"path": path, "resourceType": 0}}
    rec.update(extra)
    return rec


SCENE = {
    "classname": "CCNode", "name": "extras", "objecttag": 1,
    "CanvasSize": {"_width": 56, "_height": 56},
    "gameobjects": [
        {"classname": "CCNode", "name": "thumb", "objecttag": 2, "x": 4, "y": 12,
         "components": [component("CCSprite", "res/switch_thumb.png")]},
        {"classname": "CCNode", "name": "swinger", "objecttag": 3, "x": 36, "y": 4, "scalex": 0.45, "scaley": 0.45,
         "components": [component("CCArmature", "res/armature.ExportJson", selectedactionname="swing")]},
    ],
}


def widget(classname, options, children=None):
    w = {"classname": classname, "options": options}
    if children is not None:
        w["children"] = children
    return w


PANEL = {
    "version": "0.2.4.9",
    "designWidth": 60,
    "designHeight": 36,
    "widgetTree": widget("Panel", {"name": "extras_panel", "width": 60, "height": 36}, [
        widget("ImageView", {"name": "on", "fileName": "switch_on.png", "x": 30, "y": 27}),
        widget("Button", {"name": "off", "normal": "switch_off.png", "x": 30, "y": 9}),
    ]),
}


def main():
    os.makedirs(os.path.join(HERE, "ui"), exist_ok=True)
    with open(os.path.join(HERE, "ui", "banner.ccbi"), "wb") as f:
        f.write(banner().encode())
    for name, data in (("extras_scene.json", SCENE), ("extras_panel.json", PANEL)):
        with open(os.path.join(HERE, name), "w") as f:
            f.write(json.dumps(data, indent=1) + "\n")


if __name__ == "__main__":
    main()
