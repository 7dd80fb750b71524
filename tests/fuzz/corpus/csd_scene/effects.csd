<GameFile>
  <PropertyGroup Name="case" Type="Node" ID="00000000" Version="3.10.0.0" />
  <Content ctype="GameProjectContent">
    <Content>
      <ObjectData Name="root" Tag="1" ctype="GameNodeObjectData">
        <Size X="100" Y="50" />
        <Children>
          <AbstractNodeData Name="fire" Tag="2" ctype="ParticleObjectData">
            <Position X="5" Y="6" />
            <FileData Type="Normal" Path="fire.plist" Plist="" />
            <BlendFunc Src="1" />
          </AbstractNodeData>
          <AbstractNodeData Name="nofire" Tag="2" ctype="ParticleObjectData">
            <Position X="7" Y="0" />
            <FileData Type="Normal" Path="none.plist" />
          </AbstractNodeData>
          <AbstractNodeData Name="map" Tag="2" ctype="GameMapObjectData">
            <Position X="0" Y="0" />
            <FileData Type="Normal" Path="valid.tmx" />
            <Size X="999" Y="999" />
          </AbstractNodeData>
        </Children>
      </ObjectData>
    </Content>
  </Content>
</GameFile>
