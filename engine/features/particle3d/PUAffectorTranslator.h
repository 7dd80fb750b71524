#pragma once
// The generic "affector" translator: builds the affector of the object's
// type word, adds it to the enclosing technique and reads the properties
// every affector has; the rest goes to the type's translator. Also the
// value readers the type translators share.
#include <string>

#include "base/Vec3.h"
#include "particle3d/PUScriptTranslator.h"

namespace cairn {

class PUAffector;
class PUDynamicAttribute;

class PUAffectorTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;

private:
    PUAffector* _affector = nullptr;
};

namespace puaffectorscript {

// The affector a property or child object belongs to: the context of its
// parent object, or null.
PUAffector* owningAffector(PUAbstractNode* node);

// Each validates the property's values as the kind it reads and reads
// them; false (nothing written) when either step fails.
bool readReal(PUScriptTranslator& t, PUScriptCompiler* c, PUPropertyAbstractNode* prop, float* result);
bool readUInt(PUScriptTranslator& t, PUScriptCompiler* c, PUPropertyAbstractNode* prop, unsigned int* result);
bool readBool(PUScriptTranslator& t, PUScriptCompiler* c, PUPropertyAbstractNode* prop, bool* result);
bool readString(PUScriptTranslator& t, PUScriptCompiler* c, PUPropertyAbstractNode* prop, std::string* result);
bool readVector3(PUScriptTranslator& t, PUScriptCompiler* c, PUPropertyAbstractNode* prop, Vec3* result);

// A single real as a new fixed attribute owned by the caller, or null.
PUDynamicAttribute* readFixedAttribute(PUScriptTranslator& t, PUScriptCompiler* c, PUPropertyAbstractNode* prop);
// Runs the dynamic-attribute translator on a child object and hands over
// the attribute it built (owned by the caller), or null.
PUDynamicAttribute* translateAttributeObject(PUScriptCompiler* c, PUAbstractNode* node);

}  // namespace puaffectorscript

}  // namespace cairn
