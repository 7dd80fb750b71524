// The shell's JSON answers: the body of an HTTP answer (or a stored
// purchase record) as the request kit turns it into the dictionary it
// hands to scripts, and that dictionary written back out.
#include <string>

#include "Ext.h"
#include "FuzzTarget.h"
#include "base/Value.h"

using namespace cairn;

CAIRN_FUZZ_TARGET(shell_json_answer) {
    fuzz::setUpEngine();
    const std::string body(reinterpret_cast<const char*>(data), size);
    ValueMap answer;
    if (auto parsed = ext::toDict(body))
        answer["data"] = Value(std::move(*parsed));
    else
        answer["data"] = Value(body);
    answer["code"] = Value(200);
    const auto text = ext::toJsonString(answer);
    // What the kit writes reads back as a dictionary.
    if (text && !ext::toDict(*text)) __builtin_trap();
}
