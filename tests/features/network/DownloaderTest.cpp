// The downloader on the URL session stand-in, against the loopback server:
// parameter errors, data and file tasks with their progress, error
// statuses, destinations under Documents, the start limit, resume data
// left by a destroyed downloader and used by the next task, silence after
// destruction, and the faults mended (resume across URLs, where resume data
// lives, paths that leave Documents, data tasks answered with an error,
// hostile answers to fresh and resumed downloads).
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "LoopbackHttpServer.h"
#include "NetworkTestSupport.h"
#include "network/Downloader.h"
#include "platform/Bundle.h"
#include "platform/URLSession.h"

namespace cairn {
namespace nettest {
namespace {

using network::Downloader;
using network::DownloaderHints;
using network::DownloadTask;

// 3 MiB is 3145728 bytes, twelve times the 256 KiB after which interruptBigDownload stops a
// transfer, so a slowed download is cut well before its end.
const int64_t kBigSize = 3 * 1024 * 1024;

// The bytes /big?version=V serves.
std::string bigContent(const std::string& version) {
    // The seed is the sum of the version's characters modulo 251, so version "1" gives 49 and "2"
    // gives 50. Contents of two one-digit versions therefore differ at all positions, and a file
    // pieced together from both cannot compare equal.
    int seed = 0;
    for (unsigned char c : version) seed += c;
    seed %= 251;
    std::string out(static_cast<size_t>(kBigSize), '\0');
    // For version "1" the first bytes are 49, 56, 63. Since 4016 is 16 × 251, the pattern repeats
    // every 251 bytes, and data joined at a wrong offset shows unless the shift is a multiple of
    // 251.
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(((i % 4016) * 7 + seed) % 251);
    return out;
}

// True for a directory as well as a file. Any failure of stat counts as absent, including an
// unreadable parent folder.
bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The order matches the three counts of onTaskProgress, because attach fills it by position: the
// bytes of this step, the running total, and the expected size, which is -1 when the answer gives
// no length.
struct Progress {
    int64_t received, total, expected;
};

// Everything a downloader reported, by task identifier.
struct Record {
    // Reading with operator[] inserts an empty entry for an unknown identifier, so a test that
    // checks progress.empty() must not index the map first.
    std::map<std::string, std::vector<Progress>> progress;
    std::map<std::string, std::string> data;
    std::vector<std::string> files;
    struct Error {
        std::string id;
        int code, internal;
        std::string text;
    };
    std::vector<Error> errors;
    // Counts the ended tasks, whether they succeeded or failed, and serves as the condition
    // pumpUntil waits for. A repeated data success under one identifier overwrites its map entry
    // and counts once, while repeated file successes and errors add up.
    int finals() const { return static_cast<int>(data.size() + files.size() + errors.size()); }
};

// The handlers keep a reference to r, so r must exist for as long as d can still call back.
// Results are filed by identifier, so tasks of one downloader need distinct ones.
void attach(Downloader& d, Record& r) {
    d.onTaskProgress = [&r](const DownloadTask& t, int64_t a, int64_t b, int64_t c) {
        r.progress[t.identifier].push_back({a, b, c});
    };
    d.onDataTaskSuccess = [&r](const DownloadTask& t, std::vector<unsigned char>& bytes) {
        // The body is copied out of the callback's buffer into a string, which keeps zero bytes
        // because it is built from iterators.
        r.data[t.identifier] = std::string(bytes.begin(), bytes.end());
    };
    d.onFileTaskSuccess = [&r](const DownloadTask& t) { r.files.push_back(t.identifier); };
    d.onTaskError = [&r](const DownloadTask& t, int code, int internal, const std::string& text) {
        r.errors.push_back({t.identifier, code, internal, text});
    };
}

class DownloaderTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        // The app data directory has to be set before documentsDirectory is asked, so that
        // Documents belongs to this test's temporary folder. Tests append names to the result
        // directly, which relies on its trailing slash.
        os::setAppDataDirectory(data.path());
        documents = os::documentsDirectory();
    }
    // Destroys the downloader once some of the big file has arrived.
    void interruptBigDownload(const std::string& url, const std::string& storagePath) {
        // Held by pointer so that the downloader can be destroyed in the middle of the function
        // while r is still there to show that nothing was reported. The url needs a delay, or the
        // transfer could finish before the cut. A failed ASSERT leaves this helper but not the
        // test that called it.
        auto d = std::make_unique<Downloader>();
        Record r;
        attach(*d, r);
        ASSERT_TRUE(d->createDownloadFileTask(url, storagePath, "big"));
        ASSERT_TRUE(
            pumpUntil([&] { return !r.progress["big"].empty() && r.progress["big"].back().total > 256 * 1024; }));
        d.reset();
        // The resume data is written when the session hands it over.
        pumpFor(std::chrono::milliseconds(200));
        // An interrupted task ends silently: destroying the downloader produces neither a success
        // nor an error.
        EXPECT_EQ(r.finals(), 0);
    }
    test::TempDir data;
    std::string documents;
};

TEST_F(DownloaderTest, EmptyParametersFailAtOnce) {
    Downloader d;
    Record r;
    attach(d, r);
    EXPECT_EQ(d.createDownloadDataTask("", "a"), nullptr);
    EXPECT_EQ(d.createDownloadFileTask("", "x.bin", "b"), nullptr);
    EXPECT_EQ(d.createDownloadFileTask("http://127.0.0.1/", "", "c"), nullptr);
    // All three errors are already recorded without any pumping, so the handler runs inside the
    // create call, before it returns nullptr.
    ASSERT_EQ(r.errors.size(), 3u);
    EXPECT_EQ(r.errors[0].text, "URL or is empty.");
    EXPECT_EQ(r.errors[1].text, "URL or storage path is empty.");
    EXPECT_EQ(r.errors[2].text, "URL or storage path is empty.");
    for (const auto& e : r.errors) {
        EXPECT_EQ(e.code, DownloadTask::ERROR_INVALID_PARAMS);
        EXPECT_EQ(e.internal, 0);
    }
    // A downloader without handlers has nobody to tell, and the refusal must still come back as a
    // plain nullptr.
    Downloader silent;
    EXPECT_EQ(silent.createDownloadDataTask("", "d"), nullptr);
}

TEST_F(DownloaderTest, DataTasksDeliverTheBodyWithEqualProgressCounts) {
    const TestServer& s = server();
    Downloader d;
    Record r;
    attach(d, r);
    ASSERT_TRUE(d.createDownloadDataTask(s.url("/ok"), "ok"));
    ASSERT_TRUE(d.createDownloadDataTask(s.url("/empty"), "empty"));
    ASSERT_TRUE(d.createDownloadDataTask(s.url("/chunked"), "chunked"));
    ASSERT_TRUE(pumpUntil([&] { return r.finals() == 3; }));
    // Together with the three finals this proves that each task delivered data. The lookup of
    // "empty" below could not show that by itself, since a missing key would read as an empty
    // string too.
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(r.data["ok"], "hello");
    EXPECT_EQ(r.data["empty"], "");
    EXPECT_EQ(r.data["chunked"], "alpha-beta-gamma");
    ASSERT_FALSE(r.progress["ok"].empty());
    EXPECT_EQ(r.progress["ok"].back().expected, 5);
    ASSERT_FALSE(r.progress["chunked"].empty());
    for (const auto& p : r.progress["chunked"]) {
        // In a data task both counts hold the same number, unlike in a file task, where the first
        // is the size of the step and the second the running total.
        EXPECT_EQ(p.received, p.total);
        // A chunked answer carries no Content-Length, so the expected size stays unknown to the
        // end.
        EXPECT_EQ(p.expected, -1);
    }
}

// A data task holds its body in memory: one without end fails past the
// bound, with a logged line; one whose head is cut short fails too; the
// next task is served.
TEST_F(DownloaderTest, EndlessBodiesAndCutHeadsFailDataTasks) {
    const TestServer& s = server();
    Downloader d;
    Record r;
    attach(d, r);
    // The capture has to exist before the task starts, or the line logged at the bound could be
    // missed.
    test::LogCapture log;
    ASSERT_TRUE(d.createDownloadDataTask(s.url("/endless"), "endless"));
    ASSERT_TRUE(pumpUntil([&] { return r.finals() == 1; }));
    ASSERT_EQ(r.errors.size(), 1u);
    // The error text gives the bound in MiB and the log line in bytes: 64 × 1024 × 1024 =
    // 67108864.
    EXPECT_EQ(r.errors[0].text, "Downloader: the answer is larger than 64 MiB");
    EXPECT_TRUE(log.contains("Downloader: the answer of a data task is larger than 67108864 bytes"));
    // A head cut short is no answer either.
    ASSERT_TRUE(d.createDownloadDataTask(s.url("/cut"), "cut"));
    ASSERT_TRUE(pumpUntil([&] { return r.finals() == 2; }));
    ASSERT_EQ(r.errors.size(), 2u);
    EXPECT_EQ(r.errors[1].id, "cut");
    EXPECT_EQ(r.errors[1].internal, -1011);
    ASSERT_TRUE(d.createDownloadDataTask(s.url("/ok"), "ok"));
    ASSERT_TRUE(pumpUntil([&] { return r.finals() == 3; }));
    EXPECT_EQ(r.data["ok"], "hello");
}

TEST_F(DownloaderTest, ErrorStatusesFailDataAndFileTasksAlike) {
    const TestServer& s = server();
    Downloader d;
    Record r;
    attach(d, r);
    const std::string target = data.file("missing.bin");
    ASSERT_TRUE(d.createDownloadFileTask(s.url("/status/404"), target, "file404"));
    ASSERT_TRUE(d.createDownloadDataTask(s.url("/status/404"), "data404"));
    ASSERT_TRUE(d.createDownloadDataTask(s.url("/status/500"), "data500"));
    ASSERT_TRUE(pumpUntil([&] { return r.finals() == 3; }));
    // The extra frames give a wrongly repeated or late result time to arrive before the counts are
    // checked.
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(r.data.empty());
    EXPECT_TRUE(r.files.empty());
    ASSERT_EQ(r.errors.size(), 3u);
    std::map<std::string, Record::Error> byId;
    // The tasks may end in any order, so errors are looked up by identifier. With exactly three
    // errors, a duplicate would mean that one identifier is missing, and its default entry with an
    // empty text would fail the comparison below.
    for (const auto& e : r.errors) byId[e.id] = e;
    const std::map<std::string, std::string> texts = {
        {"file404", "Downloader: Failed to download " + s.url("/status/404") + " with status code (404)"},
        {"data404", "Downloader: Failed to download " + s.url("/status/404") + " with status code (404)"},
        {"data500", "Downloader: Failed to download " + s.url("/status/500") + " with status code (500)"},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.first);
        EXPECT_EQ(byId[t.first].code, DownloadTask::ERROR_IMPL_INTERNAL);
        // The HTTP status appears in the text alone. The internal code stays 0 because the
        // transfer itself completed.
        EXPECT_EQ(byId[t.first].internal, 0);
        EXPECT_EQ(byId[t.first].text, t.second);
    }
    // The body of an error answer must not be stored as if it were the requested file.
    EXPECT_FALSE(exists(target));
}

TEST_F(DownloaderTest, FileTaskLandsWholeWithRisingTotals) {
    const TestServer& s = server();
    Downloader d;
    Record r;
    attach(d, r);
    const std::string target = data.file("big.bin");
    ASSERT_TRUE(d.createDownloadFileTask(s.url("/big?version=1&delay=0"), target, "big"));
    ASSERT_TRUE(pumpUntil([&] { return r.finals() == 1; }));
    ASSERT_EQ(r.files, std::vector<std::string>{"big"});
    // Compared inside EXPECT_TRUE so that a mismatch does not print 3 MiB of binary data.
    EXPECT_TRUE(test::readFile(target) == bigContent("1"));
    const auto& p = r.progress["big"];
    ASSERT_FALSE(p.empty());
    int64_t last = 0, sum = 0;
    for (const auto& step : p) {
        // Strictly rising totals rule out an empty or repeated step, and the sum of the step sizes
        // must reach the same end as the running total.
        EXPECT_GT(step.total, last);
        EXPECT_EQ(step.expected, kBigSize);
        sum += step.received;
        last = step.total;
    }
    EXPECT_EQ(last, kBigSize);
    EXPECT_EQ(sum, kBigSize);
    // The name with .tmp is where resume data for this destination is kept. A completed download
    // leaves none.
    EXPECT_FALSE(exists(target + ".tmp"));
}

TEST_F(DownloaderTest, RelativePathsLandUnderDocumentsAndReplaceWhatIsThere) {
    const TestServer& s = server();
    ASSERT_EQ(::mkdir((documents + "sub").c_str(), 0755), 0);
    {
        // The old text is longer than "hello" on purpose: writing over it without truncating would
        // leave "hellder and longer content". The block closes the file before the download
        // replaces it.
        FILE* f = std::fopen((documents + "sub/ok.txt").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("an older and longer content", f);
        std::fclose(f);
    }
    Downloader d;
    Record r;
    attach(d, r);
    // The "." segment is dropped, so the file lands at sub/ok.txt, the path read below.
    ASSERT_TRUE(d.createDownloadFileTask(s.url("/ok"), "sub/./ok.txt", "ok"));
    ASSERT_TRUE(pumpUntil([&] { return r.finals() == 1; }));
    EXPECT_EQ(r.files, std::vector<std::string>{"ok"});
    EXPECT_EQ(test::readFile(documents + "sub/ok.txt"), "hello");
}

TEST_F(DownloaderTest, PathsLeavingDocumentsAreRefused) {
    test::LogCapture log;
    Downloader d;
    Record r;
    attach(d, r);
    // The second path goes down one folder and up two, so looking at its first segment is not
    // enough; it ends one level above Documents. The third has a file scheme but no absolute path.
    for (const char* path : {"../escape.bin", "sub/../../escape.bin", "file://relative/x.bin"}) {
        SCOPED_TRACE(path);
        // Cleared for each path so that errors[0] belongs to the current one. After the loop the
        // list therefore holds the last path's single error, which is the 1 expected after the
        // extra frames.
        r.errors.clear();
        EXPECT_EQ(d.createDownloadFileTask("http://127.0.0.1:1/x", path, "out"), nullptr);
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0].code, DownloadTask::ERROR_INVALID_PARAMS);
        EXPECT_EQ(r.errors[0].text, std::string("Downloader: storage path ") + path + " is outside Documents.");
    }
    EXPECT_TRUE(log.contains("is outside Documents"));
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(r.errors.size(), 1u);
    EXPECT_FALSE(exists(data.path() + "escape.bin"));
}

// Ten tasks with a limit of six: six start, the first completion starts the
// seventh, and a task made while three wait starts at once.
TEST_F(DownloaderTest, StartLimitCountsQueueEntries) {
    const TestServer& s = server();
    // The count is read with fetch, outside the downloader under test, so asking for it takes none
    // of its start slots.
    auto count = [&] { return fetch(s.url("/gate/count")); };
    // Compares the beginning of the reply and keeps asking for up to ten seconds, since requests
    // reach the server some time after the tasks are made.
    auto countIs = [&](const std::string& want) {
        return pumpUntil([&] { return count().find(want) == 0; }, std::chrono::seconds(10));
    };
    // The gate's counters belong to the server, and the totals below are absolute, so they must
    // start at zero.
    ASSERT_EQ(count(), "in_flight=0 max=0 total=0");
    Downloader d;
    Record r;
    attach(d, r);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(d.createDownloadDataTask(s.url("/gate?id=" + std::to_string(i)), std::to_string(i)));
    ASSERT_TRUE(countIs("in_flight=6 max=6 total=6")) << count();
    // Reaching six does not prove that six is the limit. The wait gives a seventh request time to
    // show up if it were going to.
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(count(), "in_flight=6 max=6 total=6");

    fetch(s.url("/gate/release?n=1"));
    ASSERT_TRUE(pumpUntil([&] { return r.finals() == 1; }));
    // One request left and one waiting task took its place, so six are in flight again and the
    // total is 7. Three of the ten still wait.
    ASSERT_TRUE(countIs("in_flight=6 max=6 total=7")) << count();

    // The late task does not queue behind the three waiting ones. It brings the requests in flight
    // to 7, above the limit of six.
    ASSERT_TRUE(d.createDownloadDataTask(s.url("/gate?id=late"), "late"));
    ASSERT_TRUE(countIs("in_flight=7 max=7 total=8")) << count();

    // Ten requests remain, seven in flight and three waiting. Releasing 20 covers them all,
    // including those that reach the gate later. The maximum stays at 7, so the waiting tasks
    // start only as others end.
    fetch(s.url("/gate/release?n=20"));
    ASSERT_TRUE(pumpUntil([&] { return r.finals() == 11; }));
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(count(), "in_flight=0 max=7 total=11");
}

TEST_F(DownloaderTest, DestroyedDownloaderLeavesResumeDataTheNextTaskContinuesFrom) {
    const TestServer& s = server();
    const std::string url = s.url("/big?version=7&delay=20");
    const std::string target = data.file("resumed.bin");
    interruptBigDownload(url, target);
    os::URLResumeData saved;
    // The .tmp file beside the destination holds the serialized resume data, not the downloaded
    // bytes; those lie in a temporary file that the data names.
    ASSERT_TRUE(os::URLResumeData::parse(test::readFile(target + ".tmp"), saved));
    EXPECT_EQ(saved.url, url);
    EXPECT_GT(saved.offset, 0);
    EXPECT_FALSE(exists(target));

    Downloader d;
    Record r;
    attach(d, r);
    ASSERT_TRUE(d.createDownloadFileTask(url, target, "big"));
    ASSERT_TRUE(pumpUntil([&] { return r.finals() == 1; }));
    ASSERT_EQ(r.files, std::vector<std::string>{"big"});
    // The server reports the range of the last /big request. An open range from the saved offset
    // shows that the bytes already received were not asked for again.
    EXPECT_EQ(fetch(s.url("/big/last")), "range=bytes=" + std::to_string(saved.offset) + "-");
    ASSERT_FALSE(r.progress["big"].empty());
    // Totals of a resumed task include the saved part: with 300000 bytes saved, the first step
    // already reports more than 300000.
    EXPECT_GT(r.progress["big"].front().total, saved.offset);
    EXPECT_EQ(r.progress["big"].back().total, kBigSize);
    EXPECT_TRUE(test::readFile(target) == bigContent("7"));
    EXPECT_FALSE(exists(target + ".tmp"));
}

// The file changed on the server meanwhile: If-Range makes it answer 200
// with the whole body, and the download starts over at 0.
TEST_F(DownloaderTest, ResumeAnsweredWithTheWholeBodyStartsOver) {
    const TestServer& s = server();
    const std::string url = s.url("/big?version=4&delay=20");
    const std::string target = data.file("changed.bin");
    interruptBigDownload(url, target);
    ASSERT_TRUE(exists(target + ".tmp"));
    // The bump changes what If-Range is checked against, while the bytes served for version 4
    // remain the same, as the content check at the end shows.
    ASSERT_EQ(fetch(s.url("/big/bump")), "bumped");

    Downloader d;
    Record r;
    attach(d, r);
    ASSERT_TRUE(d.createDownloadFileTask(url, target, "big"));
    ASSERT_TRUE(pumpUntil([&] { return r.finals() == 1; }));
    ASSERT_EQ(r.files, std::vector<std::string>{"big"});
    // The first 12 characters are "range=bytes=", so the task did try to resume and the restart
    // came from the server's answer, not from ignored resume data.
    EXPECT_EQ(fetch(s.url("/big/last")).compare(0, 12, "range=bytes="), 0);
    ASSERT_FALSE(r.progress["big"].empty());
    // The interrupted transfer had passed 256 KiB, so a first total of at most 64 KiB shows that
    // counting began again at 0 and the saved part was dropped.
    EXPECT_LE(r.progress["big"].front().total, 64 * 1024);
    EXPECT_EQ(r.progress["big"].back().total, kBigSize);
    EXPECT_TRUE(test::readFile(target) == bigContent("4"));
    EXPECT_FALSE(exists(target + ".tmp"));
}

TEST(DownloaderResumeDataTest, OnlyOurOwnBlobsAreRead) {
    os::URLResumeData d;
    d.url = "http://host/file";
    d.offset = 1234;
    d.etag = "\"v1\"";
    d.tempName = "download-abc.tmp";
    const std::string blob = d.serialize();
    os::URLResumeData back;
    ASSERT_TRUE(os::URLResumeData::parse(blob, back));
    EXPECT_EQ(back.url, d.url);
    EXPECT_EQ(back.offset, 1234);
    EXPECT_EQ(back.etag, d.etag);
    EXPECT_EQ(back.tempName, d.tempName);

    // Swaps one piece of the valid blob, so each refusal comes from that change alone. The piece
    // must occur in the blob: otherwise find returns npos and replace throws std::out_of_range.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string b = blob;
        b.replace(b.find(from), from.size(), to);
        return b;
    };
    // The temp name must be a bare file name, since a path could point the resume at a file
    // outside the temporary folder. The huge offset exceeds the largest int64_t, about 9.2 ×
    // 10^18. Without a validator there is nothing to send as If-Range, so a changed file could not
    // be noticed.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"another magic", with("cairn-resume-data 1", "something else")},
        {"temp in another folder", with("temp=download-abc.tmp", "temp=../../Documents/save.dat")},
        {"temp as a path", with("temp=download-abc.tmp", "temp=/etc/passwd")},
        {"temp as the parent", with("temp=download-abc.tmp", "temp=..")},
        {"negative offset", with("offset=1234", "offset=-5")},
        {"huge offset", with("offset=1234", "offset=99999999999999999999")},
        {"no offset", with("offset=1234\n", "")},
        {"no url", with("url=http://host/file", "url=")},
        {"no validator", with("etag=\"v1\"", "etag=")},
        {"empty", ""},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.first);
        EXPECT_FALSE(os::URLResumeData::parse(c.second, back));
    }
    // The format puts one field on each line, so a line break inside a value could start a field
    // of its own. serialize gives an empty string instead, which parse refuses, as the last case
    // above shows.
    d.url = "http://host/a\nb";
    EXPECT_EQ(d.serialize(), "");
}

TEST_F(DownloaderTest, ResumeDataOfAnotherUrlIsNotContinued) {
    const TestServer& s = server();
    const std::string target = data.file("switched.bin");
    interruptBigDownload(s.url("/big?version=1&delay=20"), target);
    ASSERT_TRUE(exists(target + ".tmp"));

    Downloader d;
    Record r;
    attach(d, r);
    // Same destination but another version, so the downloader finds resume data there whose url
    // does not match the one it is given.
    ASSERT_TRUE(d.createDownloadFileTask(s.url("/big?version=2&delay=0"), target, "big"));
    ASSERT_TRUE(pumpUntil([&] { return r.finals() == 1; }));
    ASSERT_EQ(r.files, std::vector<std::string>{"big"});
    // No range was asked for, so the file was fetched from its first byte. Continuing would have
    // joined bytes of version 1 to bytes of version 2.
    EXPECT_EQ(fetch(s.url("/big/last")), "range=");
    EXPECT_TRUE(test::readFile(target) == bigContent("2"));
    EXPECT_FALSE(exists(target + ".tmp"));
}

// A relative storage path keeps its resume data beside its destination
// under Documents, not below the working directory.
TEST_F(DownloaderTest, ResumeDataOfARelativePathLivesBesideItsDestination) {
    const TestServer& s = server();
    const std::string url = s.url("/big?version=3&delay=20");
    // The test does not create nested/dir. The downloader has to make the folders itself, both for
    // the resume data and for the finished file.
    interruptBigDownload(url, "nested/dir/rel.bin");
    EXPECT_TRUE(exists(documents + "nested/dir/rel.bin.tmp"));
    EXPECT_FALSE(exists("nested/dir/rel.bin.tmp"));

    Downloader d;
    Record r;
    attach(d, r);
    ASSERT_TRUE(d.createDownloadFileTask(url, "nested/dir/rel.bin", "big"));
    ASSERT_TRUE(pumpUntil([&] { return r.finals() == 1; }));
    ASSERT_EQ(r.files, std::vector<std::string>{"big"});
    EXPECT_NE(fetch(s.url("/big/last")), "range=");
    EXPECT_TRUE(test::readFile(documents + "nested/dir/rel.bin") == bigContent("3"));
    EXPECT_FALSE(exists(documents + "nested/dir/rel.bin.tmp"));
}

TEST_F(DownloaderTest, NothingIsReportedAfterDestruction) {
    const TestServer& s = server();
    // Declared outside the block so that it outlives the downloader and could still record a late
    // callback.
    Record r;
    {
        Downloader d;
        attach(d, r);
        ASSERT_TRUE(d.createDownloadDataTask(s.url("/slow?ms=100"), "slow"));
        ASSERT_TRUE(d.createDownloadDataTask(s.url("/chunked"), "chunked"));
        ASSERT_TRUE(d.createDownloadFileTask(s.url("/big?delay=10"), data.file("gone.bin"), "big"));
    }
    // 400 ms is well past the 100 ms of the slow answer, so results that were still under way at
    // destruction had time to surface.
    pumpFor(std::chrono::milliseconds(400));
    EXPECT_EQ(r.finals(), 0);
    EXPECT_TRUE(r.progress.empty());
}

// A server that answers each path with the bytes given, as they are.
class HostileServer {
public:
    // The handler reads _answers through this, so the object must stay where it was built. It
    // looks paths up with find, which never inserts, so the map stays unchanged while requests are
    // served. An unlisted path gets a default reply.
    explicit HostileServer(std::map<std::string, std::function<void(test::LoopbackWire&)>> answers)
        : _answers(std::move(answers)), _server([this](const test::LoopbackRequest& r) {
              test::LoopbackReply reply;
              auto it = _answers.find(r.path);
              if (it != _answers.end()) reply.raw = it->second;
              return reply;
          }) {}
    std::string url(const std::string& path) const { return _server.url(path); }
    std::vector<test::LoopbackRequest> requests() const { return _server.requests(); }

private:
    // Declared before _server, so the map is built before the server can take a request and is
    // destroyed after the server is gone.
    std::map<std::string, std::function<void(test::LoopbackWire&)>> _answers;
    test::LoopbackHttpServer _server;
};

// The returned function keeps its own copy of the bytes, so it can be called after the caller's
// string has gone.
std::function<void(test::LoopbackWire&)> answerBytes(const std::string& bytes) {
    return [bytes](test::LoopbackWire& w) { w.send(bytes); };
}

// Counts all entries except "." and "..", folders included. A directory that cannot be opened
// counts as 0.
size_t filesIn(const std::string& dir) {
    size_t n = 0;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
        ::closedir(d);
    }
    return n;
}

// Answers no well-behaved server gives: file and data tasks fail alike,
// the file already at the destination stays as it was and no temporary
// file is left behind.
TEST_F(DownloaderTest, HostileAnswersFailFileAndDataTasksAlike) {
    struct Case {
        std::string path, bytes;
        int internal;  // -1: any
    };
    // Each answer breaks one rule: a 206 to a request without a range, 3 bytes where 10 were
    // announced, a length of 2^64 that would wrap to 0 in 64 bits, two lengths that disagree, a
    // chunk of hex 10 = 16 bytes that holds 3, a reply that is not HTTP, a redirect out of HTTP,
    // and a redirect to itself.
    const std::vector<Case> cases = {
        {"/part-unasked",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 100-102/1000\r\n"
         "Content-Length: 3\r\n\r\nabc",
         os::kURLErrorBadServerResponse},
        {"/mid-body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", os::kURLErrorNetworkConnectionLost},
        {"/length-2^64", "HTTP/1.1 200 OK\r\nContent-Length: 18446744073709551616\r\n\r\nabc",
         os::kURLErrorBadServerResponse},
        {"/two-lengths", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 6\r\n\r\nabcdef",
         os::kURLErrorBadServerResponse},
        {"/chunk-short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc", -1},
        {"/garbage", "SURPRISE\r\n\r\nabc", -1},
        {"/to-file", "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n",
         os::kURLErrorUnsupportedURL},
        {"/loop", "HTTP/1.1 302 Found\r\nLocation: /loop\r\nConnection: close\r\nContent-Length: 0\r\n\r\n", -1},
    };
    std::map<std::string, std::function<void(test::LoopbackWire&)>> answers;
    for (const Case& c : cases) answers[c.path] = answerBytes(c.bytes);
    answers["/endless-head"] = [](test::LoopbackWire& w) {
        w.send("HTTP/1.1 200 OK\r\n");
        // Header lines go out until send fails, so this ends only when the client gives up on the
        // head and closes the connection.
        for (int i = 0; w.send("X-Field-" + std::to_string(i) + ": " + std::string(64, 'v') + "\r\n"); ++i) {
        }
    };
    std::vector<Case> all = cases;
    all.push_back({"/endless-head", "", -1});
    HostileServer hostile(answers);
    const std::string temp = os::URLSession::temporaryDirectory();
    // Counted before the first task, because the temporary folder may already hold files; the test
    // compares counts instead of expecting it empty.
    const size_t tempFiles = filesIn(temp);
    DownloaderHints hints;
    // Nine cases with a file and a data task each make 18 tasks. A limit of 32 lets them all start
    // without waiting for one another.
    hints.countOfMaxProcessingTasks = 32;
    Downloader d(hints);
    Record r;
    attach(d, r);
    for (const Case& c : all) {
        // substr(1) drops the leading slash, so /mid-body writes to mid-body.bin. The old content
        // must be in place before the task starts, to show that a failure leaves it alone.
        const std::string target = data.file(c.path.substr(1) + ".bin");
        data.write(c.path.substr(1) + ".bin", "old");
        ASSERT_TRUE(d.createDownloadFileTask(hostile.url(c.path), target, "file" + c.path));
        ASSERT_TRUE(d.createDownloadDataTask(hostile.url(c.path), "data" + c.path));
    }
    ASSERT_TRUE(pumpUntil([&] { return r.finals() == static_cast<int>(2 * all.size()); }));
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(r.files.empty());
    EXPECT_TRUE(r.data.empty());
    std::map<std::string, Record::Error> byId;
    for (const auto& e : r.errors) byId[e.id] = e;
    for (const Case& c : all) {
        for (const std::string kind : {"file", "data"}) {
            SCOPED_TRACE(kind + c.path);
            ASSERT_EQ(byId.count(kind + c.path), 1u);
            const Record::Error& e = byId[kind + c.path];
            EXPECT_EQ(e.code, DownloadTask::ERROR_IMPL_INTERNAL);
            if (c.internal != -1) {
                EXPECT_EQ(e.internal, c.internal) << e.text;
            }
            EXPECT_FALSE(e.text.empty());
        }
        EXPECT_EQ(test::readFile(data.file(c.path.substr(1) + ".bin")), "old");
    }
    // The map by identifier hides repeats, so the list itself is counted too: exactly one error
    // per task.
    EXPECT_EQ(r.errors.size(), 2 * all.size());
    EXPECT_EQ(filesIn(temp), tempFiles);
}

// A resumed download takes the rest of its file from an answer for exactly
// the range it asked; any other answer fails and leaves nothing in place.
TEST_F(DownloaderTest, ResumedDownloadsTakeOnlyTheRangeAskedFor) {
    struct Case {
        std::string path, bytes;
        bool ok;
    };
    // Ten bytes are already there and the file has 20, so the answer must be bytes 10 to 19. The
    // refused ones start at 5, give no range, break off after 3 bytes, stop at 14, hold 5 of the
    // 10 bytes, or send hex f = 15 bytes. A total of "*" is accepted, since the range itself is
    // still the right one.
    const std::vector<Case> cases = {
        {"/other-offset",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 5-19/20\r\nContent-Length: 15\r\n"
         "\r\n56789abcdefghij",
         false},
        {"/no-range", "HTTP/1.1 206 Partial Content\r\nContent-Length: 10\r\n\r\nabcdefghij", false},
        {"/cut", "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 10-19/20\r\nContent-Length: 10\r\n\r\nabc",
         false},
        {"/not-to-the-end",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 10-14/20\r\nContent-Length: 5\r\n\r\nabcde", false},
        {"/short-of-the-range",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 10-19/20\r\nContent-Length: 5\r\n\r\nabcde", false},
        {"/past-the-range",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 10-19/20\r\nTransfer-Encoding: chunked\r\n\r\n"
         "f\r\nabcdefghijklmno\r\n0\r\n\r\n",
         false},
        {"/total-unknown",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 10-19/*\r\nContent-Length: 10\r\n\r\nabcdefghij",
         true},
        {"/good",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 10-19/20\r\nContent-Length: 10\r\n\r\n"
         "abcdefghij",
         true},
    };
    std::map<std::string, std::function<void(test::LoopbackWire&)>> answers;
    for (const Case& c : cases) answers[c.path] = answerBytes(c.bytes);
    HostileServer hostile(answers);
    const std::string temp = os::URLSession::temporaryDirectory();
    Downloader d;
    Record r;
    attach(d, r);
    for (const Case& c : cases) {
        const std::string name = c.path.substr(1);
        os::URLResumeData resume;
        resume.url = hostile.url(c.path);
        // Equals the length of the temporary file written below, "0123456789", so the resume data
        // and the saved bytes agree.
        resume.offset = 10;
        resume.etag = "\"v1\"";
        resume.tempName = "download-resume-" + name + ".tmp";
        {
            FILE* f = std::fopen((temp + resume.tempName).c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs("0123456789", f);
            std::fclose(f);
        }
        // The resume data must lie at the destination's name plus .tmp before the task is created,
        // as that is where the downloader looks for it.
        data.write(name + ".bin.tmp", resume.serialize());
        ASSERT_TRUE(d.createDownloadFileTask(resume.url, data.file(name + ".bin"), name));
    }
    ASSERT_TRUE(pumpUntil([&] { return r.finals() == static_cast<int>(cases.size()); }));
    pumpFor(std::chrono::milliseconds(50));
    // Confirms that all cases really were resumes: each request asked for the rest from byte 10
    // and named the validator in If-Range.
    for (const auto& sent : hostile.requests()) {
        EXPECT_EQ(sent.header("Range"), "bytes=10-");
        EXPECT_EQ(sent.header("If-Range"), "\"v1\"");
    }
    std::map<std::string, Record::Error> byId;
    for (const auto& e : r.errors) byId[e.id] = e;
    for (const Case& c : cases) {
        const std::string name = c.path.substr(1);
        SCOPED_TRACE(name);
        EXPECT_EQ(byId.count(name), c.ok ? 0u : 1u);
        if (c.ok) {
            // The saved ten digits followed by the ten letters of the answer, joined without a gap
            // or an overlap.
            EXPECT_EQ(test::readFile(data.file(name + ".bin")), "0123456789abcdefghij");
            EXPECT_FALSE(exists(data.file(name + ".bin.tmp")));
        } else {
            EXPECT_FALSE(exists(data.file(name + ".bin")));
            EXPECT_EQ(byId[name].code, DownloadTask::ERROR_IMPL_INTERNAL);
        }
        // The partial file is gone after a success and after a failure alike, so a refused answer
        // cannot be continued later from the same bytes.
        EXPECT_FALSE(exists(temp + "download-resume-" + name + ".tmp"));
    }
}

// A data task's chunks wait in the engine thread's queue until a frame
// takes them: while the frames stall, the transfer waits instead of
// queueing all a fast server sends, and what it delivers afterwards is the
// body whole and in order.
TEST_F(DownloaderTest, DataTasksWaitForAStalledEngineThread) {
    // Atomic because the server's handler adds to it while the test thread reads it.
    std::atomic<size_t> sent{0};
    std::string body(12u << 20, '\0');
    // The pattern repeats every 251 bytes, and 65536 leaves a remainder of 25 when divided by 251,
    // so a lost or swapped 64 KiB piece changes the body.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 131 % 251);
    const std::string chunk(1 << 16, 'e');
    // The handlers refer to sent, chunk and body, which are declared above the server and so are
    // destroyed after it.
    HostileServer hostile({
        {"/endless",
         [&sent, &chunk](test::LoopbackWire& w) {
             w.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
             char size[16];
             // Chunk sizes are written in hex: 65536 becomes "10000" and a line break, 8
             // characters with the terminator, which fits the 16 of the buffer.
             std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
             while (w.send(size + chunk + "\r\n")) sent += chunk.size();
         }},
        {"/body",
         [&body](test::LoopbackWire& w) {
             w.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\nConnection: close\r\n\r\n" + body);
         }},
    });
    // A transfer that waits is not idle: the stall outlasts the idle limit.
    DownloaderHints hints;
    hints.timeoutInSeconds = 1;
    Downloader d(hints);
    Record r;
    attach(d, r);
    ASSERT_TRUE(d.createDownloadDataTask(hostile.url("/endless"), "endless"));
    ASSERT_TRUE(d.createDownloadDataTask(hostile.url("/body"), "body"));
    // A plain sleep instead of pumpFor: no frame runs, so nothing is taken from the queue. 2.5
    // seconds is more than twice the timeout of 1 second set above.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_LT(sent.load(), size_t(64) << 20) << "the transfer went on while nothing was delivered";
    // Once frames run again, the endless body is delivered until it passes the 64 MiB bound and
    // fails, while the 12 MiB body stays below it and completes in spite of the long stall.
    ASSERT_TRUE(pumpUntil([&] { return r.finals() == 2; }));
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].id, "endless");
    EXPECT_EQ(r.errors[0].text, "Downloader: the answer is larger than 64 MiB");
    EXPECT_TRUE(r.data["body"] == body);
}

}  // namespace
}  // namespace nettest
}  // namespace cairn
