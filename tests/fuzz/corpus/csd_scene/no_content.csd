<GameFile><PropertyGroup Version="9.9" /><Content ctype="GameProjectContent" /></GameFile>
