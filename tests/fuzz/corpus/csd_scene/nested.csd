<GameFile>
  <PropertyGroup Name="case" Type="Node" ID="00000000" Version="3.10.0.0" />
  <Content ctype="GameProjectContent">
    <Content>
      <ObjectData Name="root" Tag="1" ctype="GameNodeObjectData">
        <Size X="100" Y="50" />
        <Children>
          <AbstractNodeData Name="inner" Tag="2" InnerActionSpeed="2.5" ctype="ProjectNodeObjectData">
            <Position X="30" Y="40" />
            <FileData Type="Normal" Path="ui.csd" />
          </AbstractNodeData>
          <AbstractNodeData Name="nospeed" Tag="2" ctype="ProjectNodeObjectData">
            <Position X="0" Y="0" />
            <FileData Type="Normal" Path="ui.old/menu" />
          </AbstractNodeData>
          <AbstractNodeData Name="sound" Tag="2" Loop="true" Volume="0.9" ctype="SimpleAudioObjectData">
            <Position X="0" Y="0" />
            <FileData Type="Normal" Path="beep.wav" />
          </AbstractNodeData>
        </Children>
      </ObjectData>
    </Content>
  </Content>
</GameFile>
