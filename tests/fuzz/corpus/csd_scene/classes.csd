<GameFile>
  <PropertyGroup Name="case" Type="Node" ID="00000000" Version="3.10.0.0" />
  <Content ctype="GameProjectContent">
    <Content>
      <ObjectData Name="root" Tag="1" ctype="GameLayerObjectData">
        <Size X="100" Y="50" />
        <Children>
          <AbstractNodeData Name="panel" Tag="2" ctype="PanelObjectData">
            <Position X="0" Y="0" />
          </AbstractNodeData>
          <AbstractNodeData Name="font" Tag="2" ctype="LabelBMFontObjectData">
            <Position X="0" Y="0" />
          </AbstractNodeData>
          <AbstractNodeData Name="whole" Tag="2" ctype="Custom">
            <Position X="0" Y="0" />
          </AbstractNodeData>
          <AbstractNodeData Name="plain" Tag="2">
            <Position X="0" Y="0" />
            <Children>
          <AbstractNodeData Name="kept" Tag="2" ctype="SpriteObjectData">
            <Position X="0" Y="0" />
          </AbstractNodeData>
            </Children>
            <Children>
          <AbstractNodeData Name="ignored" Tag="2" ctype="SpriteObjectData">
            <Position X="0" Y="0" />
          </AbstractNodeData>
            </Children>
          </AbstractNodeData>
        </Children>
      </ObjectData>
    </Content>
  </Content>
</GameFile>
