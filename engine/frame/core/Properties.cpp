/*
 * Reads a nested text format of namespaces, properties and variables into a tree and answers typed
 * queries on it. createNonRefCounted loads the bytes, the private constructors and readProperties
 * build the tree recursively over one shared ParseState, and resolveInheritance then copies
 * parents' contents into the namespaces that name them. Inheritance runs only after the whole tree
 * is parsed, since a parent may stand later in the file. Each namespace owns its children, and a
 * failure travels as a flag in ParseState until the unfinished tree is deleted. The typed getters
 * fetch text through getString, which expands variable references, and convert it on each call.
 */
#include "core/Properties.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "base/Data.h"
#include "base/Mat4.h"
#include "base/Quaternion.h"
#include "base/Vec2.h"
#include "base/Vec3.h"
#include "base/Vec4.h"
#include "base/ccUtils.h"
#include "files/FileUtils.h"

namespace cairn {

namespace {

// Both sizes count the closing nul, so the longest accepted line is 2047 bytes and the longest
// variable name 255.
constexpr size_t kPropertiesLineBuffer = 2048;
constexpr size_t kPropertiesVariableNameBuffer = 256;
// Namespaces nest a few levels in real materials; the limit keeps a
// hostile file from running the parser off the stack.
constexpr int kPropertiesMaxDepth = 200;

// Takes a plain char, so bytes above 127 need no cast as they would for isspace, and the answer
// does not depend on the locale.
inline bool propertiesIsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Null gives an empty string, so a strtok_r result can be passed in without a check.
std::string propertiesTrim(const char* s) {
    if (!s) return std::string();
    const char* b = s;
    while (*b && propertiesIsSpace(*b)) ++b;
    const char* e = b + strlen(b);
    while (e > b && propertiesIsSpace(e[-1])) --e;
    return std::string(b, static_cast<size_t>(e - b));
}

// "${name}" -> name; false for anything else (a reference is never
// expanded inside a longer text).
bool propertiesVariableName(const char* text, std::string* name) {
    if (!text) return false;
    size_t n = strlen(text);
    // Example: "${tint}" has n = 7, so 4 characters are taken from index 2. "${}" has n = 3 and
    // counts as ordinary text.
    if (n < 4 || text[0] != '$' || text[1] != '{' || text[n - 1] != '}') return false;
    if (name) name->assign(text + 2, n - 3);
    return true;
}

// Needed before sscanf with "%x" in parseColor, which by itself would also take a sign, leading
// blanks or a 0x prefix.
bool propertiesIsHex(const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        char c = s[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

}  // namespace

// Cursor over the file's bytes, which it does not own, shared by every level of the recursive
// parse. There is a single line buffer, and a nested namespace overwrites it, so whatever the
// outer level still needs must be copied out before parseChild.
struct Properties::ParseState {
    const char* bytes = nullptr;
    ssize_t size = 0;
    ssize_t idx = 0;
    bool failed = false;
    int depth = 0;
    char line[kPropertiesLineBuffer];

    bool eof() const { return idx >= size; }
    void skipWhiteSpace() {
        while (idx < size && propertiesIsSpace(bytes[idx])) ++idx;
    }
    // Goes through unsigned char so that a 0xFF byte is not mistaken for EOF.
    int readChar() { return idx < size ? static_cast<unsigned char>(bytes[idx++]) : EOF; }
    bool seek(ssize_t offset) {
        ssize_t to = idx + offset;
        // An offset that lands exactly on size is allowed and means end of input.
        if (to < 0 || to > size) return false;
        idx = to;
        return true;
    }
    // The format writes no messages: a malformed file is only a null result.
    void fail() { failed = true; }
    // Copies one line (without its '\n') into `line`; the cursor stops on
    // the '\n'. Returns the index of the line's first byte.
    ssize_t readLine() {
        ssize_t start = idx;
        ssize_t end = start;
        while (end < size && bytes[end] != '\n') ++end;
        size_t length = static_cast<size_t>(end - start);
        if (length >= kPropertiesLineBuffer) {
            fail();  // longer than the line buffer
            idx = size;
            return -1;
        }
        memcpy(line, bytes + start, length);
        line[length] = 0;
        idx = end;
        return start;
    }
};

namespace {
// Far beyond any hand-written file; a file that asks for more is refused.
constexpr size_t kMaxInheritedItems = 100000;
}  // namespace

struct Properties::InheritanceWalk {
    // Namespaces whose parents are being resolved: meeting one again is a cycle.
    std::unordered_set<const Properties*> active;
    // Resolving is idempotent, so a namespace done once is not walked again;
    // this keeps long inheritance chains linear.
    std::unordered_set<const Properties*> resolved;

    // What inheritance may still copy, in namespaces and properties. Each
    // level of a chain can double what the next one copies, so a short file
    // could otherwise ask for more than any memory holds.
    size_t budget = kMaxInheritedItems;

    // A namespace about to be deleted: its address may come back.
    void forget(const Properties* p) {
        // The whole subtree goes, because deleting a namespace deletes its children too. A stale
        // entry would make a new namespace at that address be skipped as already resolved.
        resolved.erase(p);
        for (const Properties* c : p->_namespaces) forget(c);
    }

    // A copy of a resolved namespace is resolved as it stands; walking it
    // again would copy its parents' contents into it once more.
    void copied(const Properties* source, const Properties* copy) {
        // Pairs the two trees by position, which works because the copy constructor keeps the
        // order of the children.
        if (resolved.count(source)) resolved.insert(copy);
        for (size_t i = 0; i < source->_namespaces.size() && i < copy->_namespaces.size(); ++i)
            copied(source->_namespaces[i], copy->_namespaces[i]);
    }

    // Takes the size of `p` (itself, its properties and every namespace
    // under it) from the budget; false, with the budget untouched, when it
    // does not fit.
    bool spend(const Properties* p) {
        size_t left = budget;
        if (!take(p, left)) return false;
        budget = left;
        return true;
    }

private:
    static bool take(const Properties* p, size_t& left) {
        // Example: a namespace with 2 properties and one empty child costs 3 + 1 = 4. The
        // comparison comes before the subtraction because size_t would wrap below zero.
        const size_t own = 1 + p->_properties.size();
        if (own > left) return false;
        left -= own;
        for (const Properties* c : p->_namespaces)
            if (!take(c, left)) return false;
        return true;
    }
};

Properties::Properties() : _propertiesItr(_properties.end()), _namespacesItr(_namespaces.end()) {}

// Root of a parse. rewind must follow readProperties, because growing the vectors invalidates
// their iterators, and _state is cleared because the ParseState is a local of createNonRefCounted.
Properties::Properties(ParseState* state)
    : _state(state), _propertiesItr(_properties.end()), _namespacesItr(_namespaces.end()) {
    readProperties();
    rewind();
    _state = nullptr;
}

// _parent is set before the body is read, so a variable assigned inside the body can find and
// update one declared further out.
Properties::Properties(ParseState* state, const std::string& name, const std::string& id, const std::string& parentID,
                       Properties* parent)
    : _state(state), _namespace(name), _id(id), _parentID(parentID), _parent(parent) {
    readProperties();
    rewind();
    _state = nullptr;
}

// Copies the children deeply and points each at its new owner. _parent is taken over from the
// source, so a caller that hangs the copy elsewhere must set it afterwards; _variables is not
// copied.
Properties::Properties(const Properties& copy)
    : _namespace(copy._namespace),
      _id(copy._id),
      _parentID(copy._parentID),
      _properties(copy._properties),
      _parent(copy._parent) {
    for (const Properties* child : copy._namespaces) {
        Properties* c = new Properties(*child);
        c->_parent = this;
        _namespaces.push_back(c);
    }
    rewind();
}

// Deletes the whole subtree, so pointers got from getNamespace or getNextNamespace end with the
// object the caller deletes.
Properties::~Properties() {
    for (Properties* p : _namespaces) delete p;
    delete _variables;
}

Properties* Properties::createNonRefCounted(const std::string& url) {
    if (url.empty()) return nullptr;
    std::string fileName = url;
    std::vector<std::string> ids;
    size_t hash = url.rfind('#');
    if (hash != std::string::npos) {
        fileName = url.substr(0, hash);
        std::string path = url.substr(hash + 1);
        size_t start = 0;
        // Example: "a.material#m1/t" loads a.material and gives the ids "m1" and "t". A trailing
        // '/' adds an empty id, which only a child without an id matches.
        for (;;) {
            size_t slash = path.find('/', start);
            ids.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
    }

    Data data = FileUtils::getInstance()->getDataFromFile(fileName);
    // A missing or empty file is an empty root namespace.

    ParseState state;
    // The state points into data, so data has to outlive the parse.
    state.bytes = reinterpret_cast<const char*>(data.getBytes());
    state.size = data.isNull() ? 0 : static_cast<ssize_t>(data.getSize());

    Properties* root = new Properties(&state);
    if (!state.failed) {
        InheritanceWalk walk;
        // The constructor cleared _state. It is lent once more so that resolveInheritance can
        // report a failure, and cleared again before state goes out of scope.
        root->_state = &state;
        root->resolveInheritance(walk);
        root->_state = nullptr;
    }
    if (state.failed) {
        delete root;
        return nullptr;
    }

    Properties* reached = root;
    for (const std::string& id : ids) {
        Properties* next = nullptr;
        // Each id must belong to a direct child of the namespace reached so far; unlike
        // getNamespace, there is no deeper search.
        for (Properties* child : reached->_namespaces) {
            if (child->_id == id) {
                next = child;
                break;
            }
        }
        if (!next) {
            delete root;
            return nullptr;
        }
        reached = next;
    }
    if (reached == root) return root;
    // Deleting root would take the reached namespace with it, so the caller gets a detached copy.
    Properties* result = reached->clone();
    delete root;
    return result;
}

// Parses a nested body by constructing the child, which runs readProperties on the same cursor.
// This recursion uses the machine stack, so depth counts the levels now open; it is taken back
// afterwards, and siblings do not add up.
bool Properties::parseChild(const std::string& name, const std::string& id, const std::string& parentID) {
    if (_state->depth >= kPropertiesMaxDepth) {
        _state->fail();  // nested too deeply
        return false;
    }
    ++_state->depth;
    Properties* child = new Properties(_state, name, id, parentID, this);
    --_state->depth;
    // Added even after a failure, so that deleting the root frees the child as well.
    _namespaces.push_back(child);
    return !_state->failed;
}

// Reads one namespace body, up to its closing line, the end of input or a failure. A return
// without fail() only ends this namespace: what was read so far stays, and the enclosing level
// goes on from the cursor.
void Properties::readProperties() {
    ParseState* s = _state;
    bool inComment = false;
    while (!s->failed) {
        // Steps over the '\n' that readLine stopped on and over indentation, so the tests below
        // can compare from the first character of the line.
        s->skipWhiteSpace();
        if (s->eof()) break;
        ssize_t lineStart = s->readLine();
        if (lineStart < 0) break;
        char* line = s->line;

        if (inComment) {
            // The end mark counts at the start or the end of a line, and the rest of that line is
            // dropped with it.
            std::string trimmed = propertiesTrim(line);
            if (strncmp(line, "*/", 2) == 0 ||
                (trimmed.size() >= 2 && trimmed.compare(trimmed.size() - 2, 2, "*/") == 0)) {
                inComment = false;
            }
            continue;
        }
        if (strncmp(line, "/*", 2) == 0) {
            inComment = true;
            continue;
        }
        if (strncmp(line, "//", 2) == 0) continue;

        // Tested before braces and colons, so a value may contain either. Only the first '='
        // splits: "a = b=c" gives the name "a" and the value "b=c".
        if (strchr(line, '=') != nullptr) {
            char* save = nullptr;
            char* name = strtok_r(line, "=", &save);
            if (!name) return;
            char* value = strtok_r(nullptr, "", &save);
            if (!value) return;
            std::string n = propertiesTrim(name);
            std::string v = propertiesTrim(value);
            std::string variable;
            if (propertiesVariableName(n.c_str(), &variable)) {
                // Longer than the name buffer: ignored.
                if (variable.size() >= kPropertiesVariableNameBuffer) continue;
                setVariable(variable.c_str(), v.c_str());
            } else {
                // Appended without looking for an equal name. Lookups stop at the first match, so
                // of two equal names in one body the first value is seen. A "${...}" value is
                // stored as plain text here.
                _properties.emplace_back(n, v);
            }
            continue;
        }

        // These lookups must come before strtok_r, which writes nuls into the line.
        bool hasOpen = strchr(line, '{') != nullptr;
        bool hasColon = strchr(line, ':') != nullptr;
        const char* close = strchr(line, '}');
        bool closesOnSameLine = false;
        ssize_t closeOffset = 0;
        if (close) {
            const char* last = line + strlen(line);
            while (last > line && propertiesIsSpace(last[-1])) --last;
            // True only when the first '}' is also the last visible character. In "technique t {
            // }" both are at index 14, so closeOffset is 14 and the block ends on this line.
            closesOnSameLine = last - 1 == close;
            closeOffset = close - line;
        }

        char* save = nullptr;
        // For "material m1 : base" the three strtok_r calls give "material", "m1 " and " base";
        // the blanks are trimmed afterwards.
        char* nameToken = strtok_r(line, " \t\n{", &save);
        std::string name = propertiesTrim(nameToken);
        if (!nameToken || name.empty()) return;
        if (name[0] == '}') return;  // this namespace's closing line
        char* idToken = strtok_r(nullptr, ":{", &save);
        std::string id = propertiesTrim(idToken);
        std::string parentID;
        if (hasColon) parentID = propertiesTrim(strtok_r(nullptr, "{", &save));

        if (hasOpen) {
            if (closesOnSameLine) {
                // Let the child read the '}' as its own closing line.
                s->idx = lineStart + closeOffset;
                if (!parseChild(name, id, parentID)) return;
                // The child left the cursor on the '\n' after its '}', and this steps past it.
                // When the file ends right there the step fails, and returning is harmless because
                // no input remains.
                if (!s->seek(1)) return;
            } else {
                if (!parseChild(name, id, parentID)) return;
            }
            continue;
        }

        // The '{' may stand on a later line, so the next visible character decides. Anything else
        // is put back, and the line becomes a property: "foo bar" is stored as foo with the value
        // "bar".
        s->skipWhiteSpace();
        int c = s->readChar();
        if (c == '{') {
            if (!parseChild(name, id, parentID)) return;
        } else {
            if (c != EOF) s->idx -= 1;
            _properties.emplace_back(name, idToken ? id : std::string());
        }
    }
}

// Unlike the copy constructor, this leaves the result without a parent, so it stands as the root
// of its own tree and outward lookups end there.
Properties* Properties::clone() const {
    Properties* p = new Properties();
    p->_namespace = _namespace;
    p->_id = _id;
    p->_parentID = _parentID;
    p->_properties = _properties;
    for (const Properties* child : _namespaces) {
        Properties* c = child->clone();
        c->_parent = p;
        p->_namespaces.push_back(c);
    }
    p->rewind();
    return p;
}

// Takes each namespace through three steps: resolve its parent, rebuild it as the parent's
// contents with its own laid on top, then resolve its children. For c : b : a this means b already
// holds a's contents when c copies b. Failures are reported through _state, which the caller must
// have set.
void Properties::resolveInheritance(InheritanceWalk& walk) {
    // The walk follows two kinds of link, a namespace's parent and its
    // children, in whatever mix and to whatever length a file chooses: it
    // keeps its own stack, so a long chain costs no machine stack (and no
    // distinct call path for each mix of links).
    struct Frame {
        // Where parents are looked up by id.
        Properties* scope;
        std::vector<Properties*> targets;
        size_t next = 0;
        // Of targets[next]: 0 not begun, 1 its parent being resolved, 2 its
        // children being resolved.
        int stage = 0;
        Properties* parent = nullptr;
    };
    ParseState* state = _state;
    std::vector<Frame> stack;
    stack.push_back(Frame{this, _namespaces});
    while (!stack.empty() && !state->failed) {
        // push_back may move the frames and end this reference, so stage is set before each push
        // and each push is followed by continue.
        Frame& frame = stack.back();
        if (frame.next == frame.targets.size()) {
            stack.pop_back();
            continue;
        }
        Properties* derived = frame.targets[frame.next];
        if (frame.stage == 0) {
            if (walk.resolved.count(derived)) {
                ++frame.next;
                continue;
            }
            if (walk.active.count(derived)) {
                state->fail();  // an inheritance cycle
                return;
            }
            walk.active.insert(derived);
            frame.stage = 1;
            // The search covers everything below scope, not only siblings. An id that is not found
            // gives null, and the namespace then stays as written without failing the file.
            frame.parent = derived->_parentID.empty()
                               ? nullptr
                               : frame.scope->getNamespace(derived->_parentID.c_str(), false, true);
            if (frame.parent) {
                // Example: with a : b and b : a, a is active while b is resolved, so b finding a
                // as its parent ends the walk.
                if (frame.parent == derived || walk.active.count(frame.parent)) {
                    state->fail();  // an inheritance cycle
                    return;
                }
                // The parent gets a frame of its own, with itself as the only target. If it was
                // resolved earlier, that frame finishes at once.
                Frame up{frame.scope, {}};
                if (Properties* one = frame.scope->getNamespace(frame.parent->_id.c_str())) up.targets.push_back(one);
                stack.push_back(std::move(up));
            }
            continue;
        }
        if (frame.stage == 1) {
            if (Properties* parent = frame.parent) {
                // Both are about to be duplicated, the parent into derived and derived into
                // overrides, so both are charged first.
                if (!walk.spend(parent) || !walk.spend(derived)) {
                    state->fail();  // copies past kMaxInheritedItems
                    return;
                }
                // Sets the namespace's own contents aside while derived is rebuilt from the
                // parent; mergeWith lays them back on top.
                Properties* overrides = new Properties(*derived);
                // Copy the parent first: it may be one of the children
                // about to be replaced.
                std::vector<Property> inherited = parent->_properties;
                std::vector<Properties*> inheritedChildren;
                for (const Properties* c : parent->_namespaces) {
                    Properties* copy = new Properties(*c);
                    copy->_parent = derived;
                    walk.copied(c, copy);
                    inheritedChildren.push_back(copy);
                }
                for (Properties* c : derived->_namespaces) {
                    // Has to come before the delete, because forget reads the child and everything
                    // under it.
                    walk.forget(c);
                    delete c;
                }
                derived->_namespaces = std::move(inheritedChildren);
                derived->_properties = std::move(inherited);
                derived->rewind();
                derived->mergeWith(overrides);
                delete overrides;
            }
            frame.stage = 2;
            // Uses the list as it stands after the merge, so inherited children and the
            // namespace's own are both covered. Their parent ids are looked up below derived.
            stack.push_back(Frame{derived, derived->_namespaces});
            continue;
        }
        walk.active.erase(derived);
        walk.resolved.insert(derived);
        frame.stage = 0;
        frame.parent = nullptr;
        ++frame.next;
    }
}

// Lays overrides over this namespace. A property with a known name is replaced in place and a new
// one is appended, so inherited properties keep their order.
void Properties::mergeWith(Properties* overrides) {
    for (const Property& p : overrides->_properties) setString(p.name.c_str(), overrides->getString(p.name.c_str()));
    for (const Properties* overrideChild : overrides->_namespaces) {
        bool merged = false;
        for (Properties* child : _namespaces) {
            // Name and id must both match, and the loop does not stop at the first match: if this
            // namespace holds two pass blocks without ids, one such block in overrides changes
            // both.
            if (child->_namespace == overrideChild->_namespace && child->_id == overrideChild->_id) {
                child->mergeWith(const_cast<Properties*>(overrideChild));
                merged = true;
            }
        }
        if (!merged) {
            Properties* copy = new Properties(*overrideChild);
            copy->_parent = this;
            _namespaces.push_back(copy);
        }
    }
    rewind();
}

// end() stands for both "before the first" and "after the last". With two children, successive
// calls give first, second, null, first. An empty list gives null each time, because begin()
// equals end().
Properties* Properties::getNextNamespace() {
    if (_namespacesItr == _namespaces.end())
        _namespacesItr = _namespaces.begin();
    else
        ++_namespacesItr;
    return _namespacesItr == _namespaces.end() ? nullptr : *_namespacesItr;
}

const char* Properties::getNextProperty() {
    if (_propertiesItr == _properties.end())
        _propertiesItr = _properties.begin();
    else
        ++_propertiesItr;
    return _propertiesItr == _properties.end() ? nullptr : _propertiesItr->name.c_str();
}

// Parsing, copying and merging finish with this, because growing or replacing the vectors leaves
// the old iterators invalid.
void Properties::rewind() {
    _propertiesItr = _properties.end();
    _namespacesItr = _namespaces.end();
}

// Each child is tested before its descendants, and those before the next child, so a match nested
// in the first child wins over the second child itself. The tree keeps ownership of the result.
Properties* Properties::getNamespace(const char* id, bool searchNames, bool recurse) const {
    if (!id) return nullptr;
    for (Properties* child : _namespaces) {
        if ((searchNames ? child->_namespace : child->_id) == id) return child;
        if (recurse) {
            if (Properties* found = child->getNamespace(id, searchNames, true)) return found;
        }
    }
    return nullptr;
}

// A null name selects the property under the cursor and gives null when the cursor is not on one.
const Properties::Property* Properties::findProperty(const char* name) const {
    if (!name) {
        auto it = static_cast<std::vector<Property>::const_iterator>(_propertiesItr);
        return it == _properties.end() ? nullptr : &*it;
    }
    for (const Property& p : _properties)
        if (p.name == name) return &p;
    return nullptr;
}

// Unlike in the getters, a null name does not mean the cursor here: it gives false.
bool Properties::exists(const char* name) const {
    if (!name) return false;
    for (const Property& p : _properties)
        if (p.name == name) return true;
    return false;
}

// Accepts a reference as the name or finds one in the value, and expands it once; the variable's
// own text is returned as it stands. With color = ${tint} and ${tint} = 1,0,0,1, asking for
// "color" gives "1,0,0,1". The pointer refers to stored text, so it must not be used after that
// text is changed or deleted.
const char* Properties::getString(const char* name, const char* defaultValue) const {
    std::string variable;
    if (name && propertiesVariableName(name, &variable)) return getVariable(variable.c_str(), defaultValue);
    const Property* p = findProperty(name);
    if (!p) return defaultValue;
    if (propertiesVariableName(p->value.c_str(), &variable)) return getVariable(variable.c_str(), defaultValue);
    return p->value.c_str();
}

// With a null name it writes to the property under the cursor, and only that case can return
// false.
bool Properties::setString(const char* name, const char* value) {
    const char* v = value ? value : "";
    if (name) {
        for (Property& p : _properties) {
            if (p.name == name) {
                p.value = v;
                return true;
            }
        }
        _properties.emplace_back(name, v);
        return true;
    }
    if (_propertiesItr == _properties.end()) return false;
    _propertiesItr->value = v;
    return true;
}

// Judges by the text alone. The number of commas picks the vector or matrix type without checking
// the parts, so "a,b" is VECTOR2, and 15 commas, meaning 16 parts, make a MATRIX.
Properties::Type Properties::getType(const char* name) const {
    const char* value = getString(name);
    if (!value) return NONE;
    size_t commas = 0;
    for (const char* c = value; *c; ++c)
        if (*c == ',') ++commas;
    switch (commas) {
        case 0: {
            const char* c = value;
            if (*c == '-') ++c;
            // A digit must come first or right after '-', so "-", ".5", "+1" and empty text are
            // STRING. "-1.5" is NUMBER, but "1e3" is STRING because of the 'e'.
            if (*c < '0' || *c > '9') return STRING;
            bool dot = false;
            for (; *c; ++c) {
                if (*c == '.') {
                    if (dot) return STRING;
                    dot = true;
                } else if (*c < '0' || *c > '9') {
                    return STRING;
                }
            }
            return NUMBER;
        }
        case 1:
            return VECTOR2;
        case 2:
            return VECTOR3;
        case 3:
            return VECTOR4;
        case 15:
            return MATRIX;
        default:
            return STRING;
    }
}

bool Properties::getBool(const char* name, bool defaultValue) const {
    const char* value = getString(name);
    if (!value) return defaultValue;
    // The default covers only a missing value. Text that is present but not exactly "true", such
    // as "True" or "1", gives false.
    return strcmp(value, "true") == 0;
}

int Properties::getInt(const char* name) const {
    const char* value = getString(name);
    int n = 0;
    if (value) n = utils::atoi(value);
    return n;
}

float Properties::getFloat(const char* name) const {
    const char* value = getString(name);
    float f = 0.0f;
    // sscanf stops at the first character that does not fit, so "1.5px" gives 1.5.
    if (!value || sscanf(value, "%f", &f) != 1) return 0.0f;
    return f;
}

long Properties::getLong(const char* name) const {
    const char* value = getString(name);
    long n = 0;
    if (value) n = std::strtol(value, nullptr, 10);  // saturates at the limits of long
    return n;
}

bool Properties::getMat4(const char* name, Mat4* out) const {
    if (!out) return false;
    const char* value = getString(name);
    if (value) {
        // Filled first so that a short list never reaches out in part. Fewer than 16 values give
        // the identity matrix, not zeros.
        float m[16];
        int n = sscanf(value, "%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f", &m[0], &m[1], &m[2], &m[3], &m[4],
                       &m[5], &m[6], &m[7], &m[8], &m[9], &m[10], &m[11], &m[12], &m[13], &m[14], &m[15]);
        if (n == 16) {
            out->set(m);
            return true;
        }
    }
    out->setIdentity();
    return false;
}

// A missing property reaches the parse functions as a null string, which they treat as a failure.
bool Properties::getVec2(const char* name, Vec2* out) const { return parseVec2(getString(name), out); }
bool Properties::getVec3(const char* name, Vec3* out) const { return parseVec3(getString(name), out); }
bool Properties::getVec4(const char* name, Vec4* out) const { return parseVec4(getString(name), out); }
bool Properties::getQuaternionFromAxisAngle(const char* name, Quaternion* out) const {
    return parseAxisAngle(getString(name), out);
}
bool Properties::getColor(const char* name, Vec3* out) const { return parseColor(getString(name), out); }
bool Properties::getColor(const char* name, Vec4* out) const { return parseColor(getString(name), out); }

const char* Properties::getVariable(const char* name, const char* defaultValue) const {
    if (!name) return defaultValue;
    for (const Properties* p = this; p; p = p->_parent) {
        if (!p->_variables) continue;
        for (const Property& v : *p->_variables)
            if (v.name == name) return v.value.c_str();
    }
    return defaultValue;
}

void Properties::setVariable(const char* name, const char* value) {
    if (!name) return;
    const char* v = value ? value : "";
    // Assigning changes the nearest existing variable, even one in an enclosing namespace, and
    // only when none is found is one created here. So ${tint} = x inside a pass changes the tint
    // already declared in the material around it.
    for (Properties* p = this; p; p = p->_parent) {
        if (!p->_variables) continue;
        for (Property& existing : *p->_variables) {
            if (existing.name == name) {
                existing.value = v;
                return;
            }
        }
    }
    if (!_variables) _variables = new std::vector<Property>();
    _variables->emplace_back(name, v);
}

bool Properties::parseVec2(const char* str, Vec2* out) {
    float x = 0, y = 0;
    // "%f" skips blanks before a number, but the comma must follow the number directly: "1, 2" is
    // read and "1 ,2" is not. Further values are ignored, so "1,2,3" gives (1, 2). The other
    // vector parsers behave alike.
    bool ok = str && sscanf(str, "%f,%f", &x, &y) == 2;
    if (out) ok ? out->set(x, y) : out->set(0.0f, 0.0f);
    return ok;
}

bool Properties::parseVec3(const char* str, Vec3* out) {
    float x = 0, y = 0, z = 0;
    bool ok = str && sscanf(str, "%f,%f,%f", &x, &y, &z) == 3;
    if (out) ok ? out->set(x, y, z) : out->set(0.0f, 0.0f, 0.0f);
    return ok;
}

bool Properties::parseVec4(const char* str, Vec4* out) {
    float x = 0, y = 0, z = 0, w = 0;
    bool ok = str && sscanf(str, "%f,%f,%f,%f", &x, &y, &z, &w) == 4;
    if (out) ok ? out->set(x, y, z, w) : out->set(0.0f, 0.0f, 0.0f, 0.0f);
    return ok;
}

bool Properties::parseAxisAngle(const char* str, Quaternion* out) {
    float x = 0, y = 0, z = 0, angle = 0;
    bool ok = str && sscanf(str, "%f,%f,%f,%f", &x, &y, &z, &angle) == 4;
    if (!out) return ok;
    // A failure gives the identity rotation, not four zeros.
    if (!ok) {
        out->set(0.0f, 0.0f, 0.0f, 1.0f);
        return false;
    }
    float length = std::sqrt(x * x + y * y + z * z);
    // Scales the axis to length 1. An axis of zero or nearly zero length is left as it is, which
    // avoids dividing by zero.
    if (length > 2e-37f) {
        x /= length;
        y /= length;
        z /= length;
    }
    // The angle is in degrees, and a quaternion uses half of it. Example: "0,0,2,90" has its axis
    // scaled to z = 1, half is about 0.785, and the result is about (0, 0, 0.707, 0.707).
    float half = angle * 0.017453292f * 0.5f;
    float s = std::sin(half);
    out->set(x * s, y * s, z * s, std::cos(half));
    return true;
}

// Takes exactly '#' and six hex digits, red first. Example: "#FF8000" gives (1, 0.502, 0), since
// 0x80 / 255 is about 0.502.
bool Properties::parseColor(const char* str, Vec3* out) {
    unsigned int color = 0;
    bool ok =
        str && strlen(str) == 7 && str[0] == '#' && propertiesIsHex(str + 1, 6) && sscanf(str + 1, "%x", &color) == 1;
    if (out) {
        if (ok)
            out->set(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f);
        else
            out->set(0.0f, 0.0f, 0.0f);
    }
    return ok;
}

// Takes eight hex digits with the fourth component last, so "#FF000080" gives (1, 0, 0, 0.502).
// The six-digit form is refused here, and a failure zeroes all four components.
bool Properties::parseColor(const char* str, Vec4* out) {
    unsigned int color = 0;
    bool ok =
        str && strlen(str) == 9 && str[0] == '#' && propertiesIsHex(str + 1, 8) && sscanf(str + 1, "%x", &color) == 1;
    if (out) {
        if (ok)
            out->set(((color >> 24) & 0xFF) / 255.0f, ((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                     (color & 0xFF) / 255.0f);
        else
            out->set(0.0f, 0.0f, 0.0f, 0.0f);
    }
    return ok;
}

}  // namespace cairn
