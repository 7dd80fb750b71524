#pragma once
// The base of every particle-script translator: the virtual interface, the
// value readers and the validation of property values. Translation reports
// nothing: what fails validation or reading is skipped.
#include <string>

#include "base/Quaternion.h"
#include "base/Vec2.h"
#include "base/Vec3.h"
#include "base/Vec4.h"
#include "particle3d/PUScriptCompiler.h"
#include "particle3d/PUScriptKeywords.h"

namespace cairn {

class PUParticleSystem3D;

class PUScriptTranslator {
public:
    // The expected form of a property's values.
    enum ValidationType {
        VAL_REAL = 0,        // one float atom
        VAL_BOOL = 1,        // one atom, any text
        VAL_UINT = 2,        // one unsigned integer atom
        VAL_INT = 3,         // one integer atom
        VAL_STRING = 4,      // one value of any kind
        VAL_VECTOR2 = 5,     // exactly two float atoms
        VAL_VECTOR3 = 6,     // exactly three
        VAL_VECTOR4 = 7,     // exactly four
        VAL_COLOUR = 8,      // three or four values
        VAL_QUATERNION = 9,  // exactly four float atoms
    };

    PUScriptTranslator() {}
    virtual ~PUScriptTranslator() {}

    // Builds what the node describes; the base builds nothing.
    virtual void translate(PUScriptCompiler* compiler, PUAbstractNode* node);
    // Offered one property (or child object) of an object by its generic
    // translator: true when it was understood and applied.
    virtual bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node);
    virtual bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node);
    virtual bool isSystemTranslator() const { return false; }

    // Readers: false unless the node is an atom. Numbers are read as sscanf
    // reads them: leading blanks skipped, trailing text ignored, so "12abc"
    // is 12 and "-1" as unsigned is 4294967295.
    bool getFloat(const PUAbstractNode& node, float* result);
    bool getInt(const PUAbstractNode& node, int* result);
    bool getUInt(const PUAbstractNode& node, unsigned int* result);
    // Succeeds for any atom: true exactly for the text "true".
    bool getBoolean(const PUAbstractNode& node, bool* result);
    bool getString(const PUAbstractNode& node, std::string* result);

    // Read floats from [first, last), at most maxEntries, storing each at
    // once (a quaternion takes w first). Values past the last component
    // must still be floats. False at the first value that is not, with the
    // components read so far written; otherwise true when the values read
    // reach the component count or maxEntries.
    bool getVector2(PUAbstractNodeList::const_iterator first, PUAbstractNodeList::const_iterator last, Vec2* result,
                    int maxEntries = 2);
    bool getVector3(PUAbstractNodeList::const_iterator first, PUAbstractNodeList::const_iterator last, Vec3* result,
                    int maxEntries = 3);
    bool getVector4(PUAbstractNodeList::const_iterator first, PUAbstractNodeList::const_iterator last, Vec4* result,
                    int maxEntries = 4);
    bool getQuaternion(PUAbstractNodeList::const_iterator first, PUAbstractNodeList::const_iterator last,
                       Quaternion* result, int maxEntries = 4);

    // `token` names the keyword being checked; nothing is printed.
    bool passValidateProperty(PUScriptCompiler* compiler, PUPropertyAbstractNode* prop, const std::string& token,
                              ValidationType validationType);
    bool passValidatePropertyNoValues(PUScriptCompiler* compiler, PUPropertyAbstractNode* prop,
                                      const std::string& token);
    bool passValidatePropertyNumberOfValues(PUScriptCompiler* compiler, PUPropertyAbstractNode* prop,
                                            const std::string& token, unsigned short numberOfValues);
    bool passValidatePropertyNumberOfValuesRange(PUScriptCompiler* compiler, PUPropertyAbstractNode* prop,
                                                 const std::string& token, unsigned short minNumberOfValues,
                                                 unsigned short maxNumberOfValues);

    // The system of the technique block `obj` sits in directly; null
    // elsewhere (an alias has no context).
    static PUParticleSystem3D* enclosingTechnique(const PUObjectAbstractNode* obj);

    // Hands a child object to the translator the manager routes it to;
    // anything else, and objects no translator takes, are passed over.
    void processNode(PUScriptCompiler* compiler, PUAbstractNode* node);

    // Where a child means nothing to a translator: silent by design.
    void errorUnexpectedToken(PUScriptCompiler* compiler, PUAbstractNode* token);
    void errorUnexpectedProperty(PUScriptCompiler* compiler, PUPropertyAbstractNode* prop);
};

}  // namespace cairn
