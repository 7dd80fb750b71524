// Replays saved inputs through one fuzz target without libFuzzer, so the
// ordinary sanitizer build checks every corpus and every saved crash:
//   fuzz_replay TARGET PATH...   (a PATH is a file or a folder of files)
//   fuzz_replay --check CORPUS   (every target has a non-empty CORPUS/<name>)
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void say(const std::string& text) {
    if (write(STDERR_FILENO, text.data(), text.size()) < 0) return;
}

void collect(const std::string& path, std::vector<std::string>& files) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return;
    if (!S_ISDIR(st.st_mode)) {
        files.push_back(path);
        return;
    }
    DIR* dir = opendir(path.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        names.push_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) collect(path + "/" + name, files);
}

// A target without seeds would never be replayed by CI.
int checkCorpora(const std::string& root) {
    int missing = 0;
    std::string names = cairn::fuzz::targetNames();
    for (size_t start = 0, end; (end = names.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string name = names.substr(start, end - start);
        std::vector<std::string> files;
        collect(root + "/" + name, files);
        if (files.empty()) {
            say("fuzz_replay: target " + name + " has no seeds in " + root + "/" + name + "\n");
            ++missing;
        }
    }
    return missing == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--check") return checkCorpora(argv[2]);
    if (argc < 3) {
        say("usage: fuzz_replay TARGET PATH...\ntargets:\n" + cairn::fuzz::targetNames());
        return 2;
    }
    if (!cairn::fuzz::selectTarget(argv[1])) {
        say(std::string("fuzz_replay: unknown target ") + argv[1] + "\n");
        return 2;
    }
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i) collect(argv[i], files);
    if (files.empty()) {
        say("fuzz_replay: no inputs found\n");
        return 1;
    }
    cairn::fuzz::setUpEngine();
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        say("replaying " + file + "\n");
        // A copy of exactly the file's length, so reads past it are caught.
        auto* copy = new uint8_t[std::max<size_t>(bytes.size(), 1)];
        std::copy(bytes.begin(), bytes.end(), copy);
        LLVMFuzzerTestOneInput(copy, bytes.size());
        delete[] copy;
    }
    say(std::to_string(files.size()) + " inputs replayed through " + argv[1] + "\n");
    cairn::fuzz::endReplay(0);
}
