#pragma once
// Test helpers that need only the base tier: fixture and output paths,
// whole-file reads, temporary directories and captured log lines.
#include <memory>
#include <string>
#include <vector>

namespace cairn {
namespace test {

// Directory for files a test writes (created on demand).
std::string outputDir();
// Path of a committed fixture under tests/fixtures.
std::string fixturePath(const std::string& relative);

// The whole of a file, byte for byte; empty when it cannot be read.
std::string readFile(const std::string& path);

// A fresh temporary directory, removed with its contents on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return _path; }  // ends with "/"
    std::string file(const std::string& name) const { return _path + name; }
    bool write(const std::string& name, const std::string& content) const;

private:
    std::string _path;
};

// A FIFO that no one writes: an open for reading that waits on it would
// wait for ever. Should one wait, a writer comes `seconds` after the FIFO
// was made (and again until it is gone), so that the test fails on its
// clock instead of hanging.
class WriterlessFifo {
public:
    explicit WriterlessFifo(const std::string& path, double seconds = 5.0);
    ~WriterlessFifo();
    WriterlessFifo(const WriterlessFifo&) = delete;
    WriterlessFifo& operator=(const WriterlessFifo&) = delete;
    bool made() const { return _made; }
    const std::string& path() const { return _path; }

private:
    std::string _path;
    bool _made = false;
    struct Rescue;
    std::unique_ptr<Rescue> _rescue;
};

// Collects the lines the engine logs while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines() const;
    bool contains(const std::string& fragment) const;

private:
    int _id;
    struct State;
    std::shared_ptr<State> _state;
};

}  // namespace test
}  // namespace cairn
