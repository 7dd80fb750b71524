<GameFile>
  <PropertyGroup Name="case" Type="Node" ID="00000000" Version="3.10.0.0" />
  <Content ctype="GameProjectContent">
    <Content>
      <Animation Duration="20" Speed="1.0">
        <Timeline ActionTag="42" Property="Position">
          <PointFrame FrameIndex="0" X="1" Y="2" />
          <PointFrame FrameIndex="20" X="50" Y="60" />
        </Timeline>
      </Animation>
      <ObjectData Name="root" Tag="1" ctype="GameNodeObjectData">
        <Size X="100" Y="50" />
        <Children>
          <AbstractNodeData Name="button" Tag="2" ActionTag="42" ctype="SpriteObjectData">
            <Position X="1" Y="2" />
            <FileData Type="Normal" Path="solid.png" />
          </AbstractNodeData>
        </Children>
      </ObjectData>
    </Content>
  </Content>
</GameFile>
