<GameFile>
  <PropertyGroup Name="case" Type="Node" ID="00000000" Version="3.10.0.0" />
  <Content ctype="GameProjectContent">
    <Content>
      <ObjectData Name="root" Tag="1" ctype="GameNodeObjectData">
        <Size X="100" Y="50" />
        <Children>
          <AbstractNodeData Name="again" Tag="2" ctype="ProjectNodeObjectData">
            <Position X="0" Y="0" />
            <FileData Type="Normal" Path="self.csd" />
          </AbstractNodeData>
        </Children>
      </ObjectData>
    </Content>
  </Content>
</GameFile>
