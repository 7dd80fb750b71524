#pragma once
// A temporary bundle (Info.plist, src/main.lua and other files) with its own
// data directory, launched in-process through the application delegate.
#include <memory>
#include <string>

#include "TestSupport.h"

namespace apptest {

class TempBundle {
public:
    explicit TempBundle(const std::string& mainLua, const std::string& bundleId = "org.cairn.test");
    const std::string& dir() const { return _bundle.path(); }
    const std::string& dataDir() const { return _data.path(); }
    bool write(const std::string& name, const std::string& content) const { return _bundle.write(name, content); }

private:
    cairn::test::TempDir _bundle;
    cairn::test::TempDir _data;
};

// Points the process at a bundle and its data directory, as the Linux
// main does: a small headless surface (pixels) and a virtual clock.
void prepareProcess(const std::string& bundleDir, const std::string& dataDir, int width = 64, int height = 96);

// Drives the platform lifecycle of one launch; terminates on destruction.
class LaunchedApp {
public:
    LaunchedApp(const TempBundle& bundle, int width = 64, int height = 96);
    // A bundle of the source tree, such as examples/demo.
    LaunchedApp(const std::string& bundleDir, const std::string& dataDir, int width, int height);
    ~LaunchedApp();
    bool launched() const { return _launched; }
    // One turn of the main run loop (a display-link tick when one is due).
    void turn(int count = 1);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    bool _launched = false;
};

}  // namespace apptest
