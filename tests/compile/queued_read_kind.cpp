// Built by the tree.queued_read_* tests with KIND set: a command of a new
// kind holds what it draws from through QueuedRead, which compiles for a
// kind that lives until the render (Held) and not for one that does not
// (Plain).
#include "base/ReadLate.h"

namespace cairn {

struct Held : ReadLateRef {};
struct Plain : Ref {};

struct DrawsFrom {
    void init(KIND* source) { _source = source; }
    QueuedRead<KIND> _source;
};

}  // namespace cairn

int main() { return 0; }
