/*
 * Turns the values of parsed script properties into floats, integers, booleans, strings and
 * vectors, checks their number and form, and routes child objects to their translators. A derived
 * translator usually validates a property first and then reads it with the matching reader, and
 * both steps go through the same readers, so they agree on what counts as a number. Failure is
 * only ever a false or null return, with no message. The functions keep no state of their own
 * here; results go through the pointers passed in.
 */
#include "particle3d/PUScriptTranslator.h"

#include <cstdio>

#include "base/Value.h"
#include "base/ccUtils.h"
#include "particle3d/PUParticleSystem3D.h"
#include "particle3d/PUTranslateManager.h"

namespace cairn {

namespace {

// Gives the text of an atom and null for any other node, which lets the readers test type and text
// in one step. The type is checked before the cast because the cast itself checks nothing. The
// pointer refers into the node, so it must not outlive it.
const std::string* puTranslatorAtomText(const PUAbstractNode& node) {
    if (node.type != PUAbstractNodeType::ATOM) return nullptr;
    return &static_cast<const PUAtomAbstractNode&>(node).value;
}

// Reads up to `maxEntries` floats of the range into `slots` (as many as the
// value has components), every value checked even when not stored.
bool puTranslatorReadFloats(PUScriptTranslator& translator, PUAbstractNodeList::const_iterator first,
                            PUAbstractNodeList::const_iterator last, float* const* slots, int components,
                            int maxEntries) {
    // Counts values read, not values stored, so it can run past `components` when `maxEntries` is
    // larger.
    int n = 0;
    for (; first != last && n < maxEntries; ++first, ++n) {
        float f = 0.0f;
        // Stops at once, leaving the slots already filled as they are; a caller that needs all or
        // nothing must read into a scratch value.
        if (!translator.getFloat(**first, &f)) return false;
        if (n < components) *slots[n] = f;
    }
    // Reading "1 2" as a Vec3 with maxEntries 3 ends with n = 2 and fails, though x and y are
    // written. With maxEntries 2 the same text succeeds and z keeps its old value.
    return n >= components || n == maxEntries;
}

}  // namespace

void PUScriptTranslator::translate(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*node*/) {}

bool PUScriptTranslator::translateChildProperty(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*node*/) {
    return false;
}

bool PUScriptTranslator::translateChildObject(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*node*/) {
    return false;
}

bool PUScriptTranslator::getFloat(const PUAbstractNode& node, float* result) {
    const std::string* text = puTranslatorAtomText(node);
    // Success means sscanf converted one number; a null text stops the test before c_str() is
    // reached.
    return text && std::sscanf(text->c_str(), "%f", result) == 1;
}

bool PUScriptTranslator::getInt(const PUAbstractNode& node, int* result) {
    const std::string* text = puTranslatorAtomText(node);
    bool digits = false;
    const int value = utils::atoi(text ? text->c_str() : nullptr, &digits);
    // Written only when digits were found, so a default the caller put in *result survives a
    // failed read.
    if (digits) *result = value;
    return digits;
}

bool PUScriptTranslator::getUInt(const PUAbstractNode& node, unsigned int* result) {
    const std::string* text = puTranslatorAtomText(node);
    bool digits = false;
    // Called for the digits flag alone; its number is discarded. The flag also guards the
    // dereference of `text` below, so it has to stay false when there is no text.
    utils::atoi(text ? text->c_str() : nullptr, &digits);
    // The value as every unsigned text is read: past the largest it
    // saturates (sscanf is undefined there), "-1" stays all ones.
    if (digits) *result = Value(*text).asUnsignedInt();
    return digits;
}

bool PUScriptTranslator::getBoolean(const PUAbstractNode& node, bool* result) {
    const std::string* text = puTranslatorAtomText(node);
    if (!text) return false;
    *result = *text == "true";
    // Text such as "yes" or "1" still counts as a successful read, with false as the value, so the
    // return value doesn't tell whether the word was a valid boolean.
    return true;
}

bool PUScriptTranslator::getString(const PUAbstractNode& node, std::string* result) {
    const std::string* text = puTranslatorAtomText(node);
    if (!text) return false;
    *result = *text;
    return true;
}

bool PUScriptTranslator::getVector2(PUAbstractNodeList::const_iterator first, PUAbstractNodeList::const_iterator last,
                                    Vec2* result, int maxEntries) {
    float* const slots[] = {&result->x, &result->y};
    return puTranslatorReadFloats(*this, first, last, slots, 2, maxEntries);
}

bool PUScriptTranslator::getVector3(PUAbstractNodeList::const_iterator first, PUAbstractNodeList::const_iterator last,
                                    Vec3* result, int maxEntries) {
    float* const slots[] = {&result->x, &result->y, &result->z};
    return puTranslatorReadFloats(*this, first, last, slots, 3, maxEntries);
}

bool PUScriptTranslator::getVector4(PUAbstractNodeList::const_iterator first, PUAbstractNodeList::const_iterator last,
                                    Vec4* result, int maxEntries) {
    float* const slots[] = {&result->x, &result->y, &result->z, &result->w};
    return puTranslatorReadFloats(*this, first, last, slots, 4, maxEntries);
}

bool PUScriptTranslator::getQuaternion(PUAbstractNodeList::const_iterator first,
                                       PUAbstractNodeList::const_iterator last, Quaternion* result, int maxEntries) {
    // The slot order is the script order: "1 0 0 0" fills w with 1 and the rest with 0, the
    // identity rotation. Listing x first would change the meaning of every scripted quaternion.
    float* const slots[] = {&result->w, &result->x, &result->y, &result->z};
    return puTranslatorReadFloats(*this, first, last, slots, 4, maxEntries);
}

// Checks the exact count first and then does a trial read into a local, so nothing outside is
// changed. A caller may take values.front() after a true result, because an empty list is refused
// before the switch.
bool PUScriptTranslator::passValidateProperty(PUScriptCompiler* /*compiler*/, PUPropertyAbstractNode* prop,
                                              const std::string& /*token*/, ValidationType validationType) {
    const PUAbstractNodeList& values = prop->values;
    if (values.empty()) return false;
    const size_t count = values.size();
    const PUAbstractNode& front = *values.front();
    switch (validationType) {
        case VAL_REAL: {
            float f;
            return count == 1 && getFloat(front, &f);
        }
        case VAL_BOOL: {
            bool b;
            return count == 1 && getBoolean(front, &b);
        }
        case VAL_UINT: {
            unsigned int u;
            return count == 1 && getUInt(front, &u);
        }
        case VAL_INT: {
            int n;
            return count == 1 && getInt(front, &n);
        }
        case VAL_STRING:
            return count == 1;
        case VAL_VECTOR2: {
            Vec2 v;
            return count == 2 && getVector2(values.begin(), values.end(), &v);
        }
        case VAL_VECTOR3: {
            Vec3 v;
            return count == 3 && getVector3(values.begin(), values.end(), &v);
        }
        case VAL_VECTOR4: {
            Vec4 v;
            return count == 4 && getVector4(values.begin(), values.end(), &v);
        }
        // Looks at the count only. The values may be something other than floats, so the result of
        // the read that follows still has to be tested.
        case VAL_COLOUR:
            return count == 3 || count == 4;
        case VAL_QUATERNION: {
            Quaternion q;
            return count == 4 && getQuaternion(values.begin(), values.end(), &q);
        }
    }
    // Reached only with a validationType outside the listed cases, which then needs no more than
    // one value of any form.
    return true;
}

bool PUScriptTranslator::passValidatePropertyNoValues(PUScriptCompiler* /*compiler*/, PUPropertyAbstractNode* prop,
                                                      const std::string& /*token*/) {
    // True when at least one value is present; having no values is the failure being screened for.
    return !prop->values.empty();
}

bool PUScriptTranslator::passValidatePropertyNumberOfValues(PUScriptCompiler* /*compiler*/,
                                                            PUPropertyAbstractNode* prop, const std::string& /*token*/,
                                                            unsigned short numberOfValues) {
    // An upper limit, not an exact count: with numberOfValues 3, lists of 0 to 3 values pass and 4
    // fail. An empty list passes, so check for it separately before using front().
    return prop->values.size() <= numberOfValues;
}

bool PUScriptTranslator::passValidatePropertyNumberOfValuesRange(PUScriptCompiler* /*compiler*/,
                                                                 PUPropertyAbstractNode* prop,
                                                                 const std::string& /*token*/,
                                                                 unsigned short minNumberOfValues,
                                                                 unsigned short maxNumberOfValues) {
    const size_t count = prop->values.size();
    // Both ends are included: with 2 and 4, lists of 2, 3 or 4 values pass.
    return count >= minNumberOfValues && count <= maxNumberOfValues;
}

void PUScriptTranslator::processNode(PUScriptCompiler* compiler, PUAbstractNode* node) {
    if (!node || node->type != PUAbstractNodeType::OBJECT) return;
    // An abstract object is not built itself, so it never reaches a translator from here. The type
    // test above must come first, as the cast depends on it.
    if (static_cast<PUObjectAbstractNode*>(node)->isAbstract) return;
    if (PUScriptTranslator* translator = PUTranslateManager::getInstance()->getTranslator(node))
        translator->translate(compiler, node);
}

void PUScriptTranslator::errorUnexpectedToken(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*token*/) {}

void PUScriptTranslator::errorUnexpectedProperty(PUScriptCompiler* /*compiler*/, PUPropertyAbstractNode* /*prop*/) {}

PUParticleSystem3D* PUScriptTranslator::enclosingTechnique(const PUObjectAbstractNode* obj) {
    PUAbstractNode* parent = obj->parent;
    // Only the direct parent counts; a technique further up is not searched for. The cast of the
    // context is unchecked and relies on whatever is stored under SYSTEM being a
    // PUParticleSystem3D.
    if (parent && parent->type == PUAbstractNodeType::OBJECT &&
        static_cast<PUObjectAbstractNode*>(parent)->className == "technique")
        return static_cast<PUParticleSystem3D*>(parent->contextOf(PUContextKind::SYSTEM));
    return nullptr;
}

}  // namespace cairn
