// The network, cipher, TIFF and sound libraries are opened on the first call
// into them: names outside the set and missing functions are refused with a
// log line, and a handle's data survives the variadic forwarders both ways.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include "BaseSupport.h"
#include "platform/OnDemandLibraries.h"

using namespace cairn;

TEST(OnDemandLibraries, UnknownLibrariesAndMissingFunctionsAreRefused) {
    test::LogCapture log;
    EXPECT_EQ(os::onDemandSymbol("libz.so.1", "inflate"), nullptr);
    EXPECT_TRUE(log.contains("libz.so.1 is not a library opened on demand"));
    EXPECT_EQ(os::onDemandSymbol("libcurl.so.4", "curl_no_such_function"), nullptr);
    EXPECT_TRUE(log.contains("libcurl.so.4 has no curl_no_such_function"));
    EXPECT_EQ(os::onDemandSymbol(nullptr, "curl_easy_init"), nullptr);
    EXPECT_NE(os::onDemandSymbol("libcurl.so.4", "curl_easy_init"), nullptr);
}

TEST(OnDemandLibraries, EachLibraryOpensUnderItsName) {
    const struct {
        const char* library;
        const char* symbol;
    } cases[] = {{"libcurl.so.4", "curl_easy_init"},   {"libwebsockets.so.17", "lws_create_context"},
                 {"libcrypto.so.3", "EVP_CIPHER_CTX_new"}, {"libtiff.so.6", "TIFFVGetField"},
                 {"libsndfile.so.1", "sf_open_virtual"}, {"libopenal.so.1", "alcOpenDevice"}};
    for (const auto& c : cases) EXPECT_NE(os::onDemandSymbol(c.library, c.symbol), nullptr) << c.library;
}

TEST(OnDemandLibraries, CurlOptionsOfEachKindReachTheHandle) {
    CURL* curl = curl_easy_init();
    ASSERT_NE(curl, nullptr);
    int marker = 0;
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_PRIVATE, &marker), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(1) << 40), CURLE_OK);
    curl_write_callback write = [](char*, size_t size, size_t count, void*) { return size * count; };
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write), CURLE_OK);
    // The number itself reaches libcurl, which refuses a negative timeout.
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_TIMEOUT, -1L), CURLE_BAD_FUNCTION_ARGUMENT);
    char* back = nullptr;
    EXPECT_EQ(curl_easy_getinfo(curl, CURLINFO_PRIVATE, &back), CURLE_OK);
    EXPECT_EQ(back, reinterpret_cast<char*>(&marker));
    EXPECT_STREQ(curl_easy_strerror(CURLE_OK), "No error");
    curl_easy_cleanup(curl);
}
