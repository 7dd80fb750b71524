<?xml version="1.0" encoding="UTF-8"?>
<tileset firstgid="40" name="flat" tilewidth="32" tileheight="32">
 <image source="tiles.png" width="128" height="64"/>
 <tile id="2"><properties><property name="kind" value="water"/></properties></tile>
</tileset>
