#pragma once
// The console commands that reach into the engine (director, scene graph,
// textures, GL view, touches, file utilities). The Director adds them to
// every console (Console::addCommandProvider).

namespace cairn {

class Console;

void addEngineConsoleCommands(Console& console);

}  // namespace cairn
