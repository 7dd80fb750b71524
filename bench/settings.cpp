// XML events for rich-text-sized markup on both SAX paths, and the
// properties format on a material-sized file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/Properties.h"
#include "files/SAXParser.h"

namespace {

// Does the least a callback can do, so the timings show the parser's cost and not the consumer's.
class CountingDelegator : public cairn::SAXDelegator {
public:
    size_t events = 0;
    void startElement(void*, const char*, const char**) override { ++events; }
    void endElement(void*, const char*) override { ++events; }
    void textHandler(void*, const char*, int) override { ++events; }
};

// Each of the 200 lines carries three attributes in both quote styles, an entity to decode and a
// self-closed element, so the parser's less common branches are timed along with plain text.
std::string benchMarkup() {
    std::string doc = "<root>";
    for (int i = 0; i < 200; ++i)
        doc += "<font face='Arial' size=\"24\" color='#ff8000'>line " + std::to_string(i) + " &amp; more</font><br/>";
    doc += "</root>";
    return doc;
}

void BM_SaxTinyxml2(benchmark::State& state) {
    const std::string doc = benchMarkup();
    CountingDelegator d;
    cairn::SAXParser p;
    p.setDelegator(&d);
    for (auto _ : state) benchmark::DoNotOptimize(p.parse(doc.data(), doc.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_SaxTinyxml2);

void BM_SaxIntrusive(benchmark::State& state) {
    const std::string doc = benchMarkup();
    // The extra byte holds the terminator; the copy in the loop covers only the document itself.
    std::vector<char> buffer(doc.size() + 1);
    CountingDelegator d;
    cairn::SAXParser p;
    p.setDelegator(&d);
    for (auto _ : state) {
        // The tokenizer rewrites its buffer; each pass starts from a copy,
        // as a caller parsing a fresh string would.
        std::copy(doc.begin(), doc.end(), buffer.begin());
        buffer[doc.size()] = 0;
        benchmark::DoNotOptimize(p.parseIntrusive(buffer.data(), doc.size()));
    }
    // The copy into the buffer is inside the timed loop, so this throughput includes it.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_SaxIntrusive);

void BM_PropertiesMaterial(benchmark::State& state) {
    std::string text = "material base\n{\n    technique t\n    {\n        pass\n        {\n";
    for (int i = 0; i < 50; ++i) text += "            u_value" + std::to_string(i) + " = 1.0,2.0,3.0,4.0\n";
    text += "        }\n    }\n}\n";
    // Twenty short materials, m0 to m19, name base as their parent, so the file has links between
    // namespaces as well as the 50 values in base.
    for (int i = 0; i < 20; ++i)
        text += "material m" + std::to_string(i) + " : base\n{\n    technique t\n    {\n    }\n}\n";
    const std::string path = "/tmp/cairn-bench-settings.material";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        state.SkipWithError("cannot write the material file");
        return;
    }
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    for (auto _ : state) {
        // The result is not reference counted, so the caller owns it and deletes it in every pass;
        // otherwise each iteration would leak a tree.
        cairn::Properties* p = cairn::Properties::createNonRefCounted(path);
        benchmark::DoNotOptimize(p);
        delete p;
    }
    // The file has to outlast the loop, because every iteration loads by path.
    remove(path.c_str());
}
BENCHMARK(BM_PropertiesMaterial);

}  // namespace
