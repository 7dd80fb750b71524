// Hot-update texts and packages: manifests, the version order and the
// archive unpacker.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzTarget.h"
#include "extension/assets-manager/Manifest.h"
#include "extension/assets-manager/ZipUnpacker.h"

using namespace cairn;
using namespace cairn::extension;

CAIRN_FUZZ_TARGET(manifest) {
    fuzz::setUpEngine();
    const std::string path = fuzz::writeScratchFile("project.manifest", data, size);
    auto* m = new Manifest(path);
    if (m->isLoaded()) {
        // Whatever loads keeps every file it names below its root.
        for (const auto& [key, asset] : m->getAssetEntries())
            if (!isSafeRelativePath(asset.path)) std::abort();
        for (const auto& p : m->getSearchPaths())
            if (!isSafeRelativePath(p.substr(m->getRootPath().size()))) std::abort();
        for (const auto& [key, asset] : m->getAssetEntries()) m->setAssetState(key, DOWNLOADED);
        (void)m->diffAssets(m);
        if (!m->sameVersion(m) || !m->compareVersions(m)) std::abort();
        AssetDownloadUnits units;
        m->collectResumeUnits(units, "http://127.0.0.1");
        // The record written back loads again, with the same assets.
        const std::string record = fuzz::scratchDir() + "project.manifest.temp";
        if (!m->writeToFile(record)) std::abort();
        Manifest back(record);
        if (!back.isLoaded() || back.getAssetEntries().size() != m->getAssetEntries().size()) std::abort();
    }
    Manifest version;
    version.parseVersionFile(path);
    (void)version.compareVersions(m);
    m->release();
}

// Two texts split at the first newline: the order is total and reflexive.
CAIRN_FUZZ_TARGET(version_order) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t cut = text.find('\n');
    const std::string a = text.substr(0, cut);
    const std::string b = cut == std::string::npos ? std::string() : text.substr(cut + 1);
    if (!versionGreaterOrEqual(a, a) || !versionGreaterOrEqual(b, b)) std::abort();
    if (!versionGreaterOrEqual(a, b) && !versionGreaterOrEqual(b, a)) std::abort();
}

// The archive is read by Debian's minizip (not instrumented); the engine's
// name checks and the writing of entries are what the coverage shows.
// An update package: whatever it holds, nothing lands outside the unpack
// folder, no link is made, and a failure leaves the folder empty.
// The unpacker writes at most 100 times the package's size plus 4 MiB
// (its budget, in ZipUnpacker.h), with the package itself beside it.
CAIRN_FUZZ_DISK_BOUND(zip_unpack, double(cairn::extension::kMaxUnpackRatio) + 2.0,
                      int64_t(cairn::extension::kUnpackAllowance) + (int64_t(1) << 20));

CAIRN_FUZZ_TARGET(zip_unpack) {
    namespace fs = std::filesystem;
    const std::string zip = fuzz::writeScratchFile("package.zip", data, size);
    const std::string root = fuzz::scratchDir() + "unpack/";
    std::error_code ec;
    fs::remove_all(root, ec);
    const bool ok = unpackZipSafely(zip, root);
    for (fs::recursive_directory_iterator it(fuzz::scratchDir(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string p = it->path().string();
        if (it->is_symlink()) std::abort();
        if (p != zip && p + "/" != root && p.compare(0, root.size(), root) != 0) std::abort();
        if (!ok && p.compare(0, root.size(), root) == 0) std::abort();
    }
    fuzz::measureDiskUse();
    fs::remove_all(root, ec);
}
