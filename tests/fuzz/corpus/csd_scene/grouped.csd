<GameFile>
  <PropertyGroup Name="grouped" Type="Node" Version="2.1.0.0">
    <Description Text="a child element" />
  </PropertyGroup>
  <Content ctype="GameProjectContent">
    <Content>
      <ObjectData Name="root" ctype="GameNodeObjectData" />
    </Content>
  </Content>
</GameFile>
