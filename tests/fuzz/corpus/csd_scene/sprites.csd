<GameFile>
  <PropertyGroup Name="case" Type="Node" ID="00000000" Version="3.10.0.0" />
  <Content ctype="GameProjectContent">
    <Content>
      <ObjectData Name="root" Tag="1" ctype="GameNodeObjectData">
        <Size X="100" Y="50" />
        <Children>
          <AbstractNodeData Name="fromFile" Tag="2" ctype="SpriteObjectData">
            <Position X="10" Y="20" />
            <FileData Type="Normal" Path="solid.png" Plist="" />
            <BlendFunc Src="770" Dst="771" />
          </AbstractNodeData>
          <AbstractNodeData Name="fromSheet" Tag="2" ctype="SpriteObjectData">
            <Position X="0" Y="0" />
            <FileData Type="PlistSubImage" Path="q_green.png" Plist="quad.plist" />
            <CColor A="128" R="255" G="255" B="255" />
          </AbstractNodeData>
          <AbstractNodeData Name="missing" Tag="2" FlipX="True" ctype="SpriteObjectData">
            <Position X="3" Y="4" />
            <FileData Type="Normal" Path="nowhere.png" Plist="" />
            <CColor A="255" R="255" G="0" B="255" />
          </AbstractNodeData>
          <AbstractNodeData Name="marked" Tag="2" ctype="SpriteObjectData">
            <Position X="0" Y="0" />
            <FileData Type="MarkedSubImage" Path="q_blue.png" Plist="quad.plist" />
            <BlendFunc />
          </AbstractNodeData>
        </Children>
      </ObjectData>
    </Content>
  </Content>
</GameFile>
