#pragma once
// The game's application object: starts the Lua engine and runs the entry
// script. Exactly one exists, made by the shell before main() runs.
#include <string>

#include "view/Application.h"

class AppDelegate : private cairn::Application {
public:
    AppDelegate();
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;

    // The script cipher's key (12 characters) and sign (8) are settings;
    // by default they are built at run time from a seed table. Their values
    // never reach a log.
    static void setScriptKeyAndSign(const std::string& key, const std::string& sign);
    static void resetScriptKeyAndSign();
    static void scriptKeyAndSign(std::string& key, std::string& sign);

    // The entry script ("src/main.lua"); the test mode runs another one.
    static void setEntryScript(const std::string& path);
    static const std::string& entryScript();
    // Whether the last launch's entry script failed to load or run.
    static bool entryScriptFailed();
};
