/*
 * create copies the key times and values into arrays the curve owns. evaluate clamps to the end
 * keys, otherwise asks findKeyIndex for the pair around the time and mixes the two according to
 * the kind. The result goes into the caller's buffer, which must have room for N floats.
 */
#pragma once
// Key-frame curves of N floats per key, sampled at a normalised clip
// position. Key times come from the model file and are not checked: the
// search stays inside the arrays whatever their order.

#include <cmath>
#include <cstring>
#include <functional>

#include "base/Quaternion.h"
#include "base/Ref.h"

namespace cairn {

class AnimationCurveBase {
public:
    // evaluate compares the numeric value with 3, so a new kind must also raise that limit.
    enum class EvalKind { LINEAR = 0, NEAREST = 1, QUAT_SLERP = 2, USER_FUNCTION = 3 };
};

template <int N>
class AnimationCurve : public Ref, public AnimationCurveBase {
public:
    // Refusing a count below 1 matters: evaluate reads the first and last key without checking.
    // The caller's arrays may be freed afterwards, and the curve must be retained to be kept.
    static AnimationCurve* create(const float* keyTimes, const float* values, int count) {
        if (!keyTimes || !values || count <= 0) return nullptr;
        auto* curve = new AnimationCurve();
        curve->_keytime = new float[static_cast<size_t>(count)];
        curve->_value = new float[static_cast<size_t>(count) * N];
        std::memcpy(curve->_keytime, keyTimes, sizeof(float) * static_cast<size_t>(count));
        std::memcpy(curve->_value, values, sizeof(float) * static_cast<size_t>(count) * N);
        curve->_count = count;
        curve->autorelease();
        return curve;
    }

    // With times 0, 0.5, 1 and first components 0, 10, 20, LINEAR at 0.25 picks index 0, gets t =
    // 0.25 / 0.5 = 0.5 and writes 5. Times at or beyond the ends copy the end key whatever the
    // kind.
    void evaluate(float time, float* dst, EvalKind kind) const {
        if (_count == 1 || time <= _keytime[0]) {
            std::memcpy(dst, _value, _componentSizeByte);
            return;
        }
        if (time >= _keytime[_count - 1]) {
            std::memcpy(dst, &_value[(_count - 1) * N], _componentSizeByte);
            return;
        }
        const int index = findKeyIndex(time);
        if (index < 0) {
            // Keys out of order, or a NaN time: the nearer end (the first for NaN).
            const bool last = std::fabs(time - _keytime[_count - 1]) < std::fabs(time - _keytime[0]);
            std::memcpy(dst, &_value[last ? (_count - 1) * N : 0], _componentSizeByte);
            return;
        }
        // An unknown kind leaves dst untouched, so callers should fill it beforehand.
        if (static_cast<int>(kind) > 3) return;
        const float span = _keytime[index + 1] - _keytime[index];
        // Two keys may share a time; the earlier one is then used instead of dividing by zero.
        const float t = span != 0.0f ? (time - _keytime[index]) / span : 0.0f;
        const float* from = &_value[index * N];
        const float* to = &_value[(index + 1) * N];
        switch (kind) {
            case EvalKind::LINEAR:
                for (int i = 0; i < N; ++i) dst[i] = from[i] + (to[i] - from[i]) * t;
                break;
            case EvalKind::NEAREST:
                // Exactly halfway still yields the earlier key.
                std::memcpy(dst, std::fabs(t) > 0.5f ? to : from, _componentSizeByte);
                break;
            case EvalKind::QUAT_SLERP:
                // For N = 3 this body is discarded at compile time, as it would touch a fourth
                // component; dst then keeps its contents.
                if constexpr (N == 4) {
                    Quaternion q, a(from[0], from[1], from[2], from[3]), b(to[0], to[1], to[2], to[3]);
                    if (t >= 0)
                        Quaternion::slerp(a, b, t, &q);
                    else
                        Quaternion::slerp(b, a, t, &q);
                    dst[0] = q.x;
                    dst[1] = q.y;
                    dst[2] = q.z;
                    dst[3] = q.w;
                }
                break;
            case EvalKind::USER_FUNCTION:
                if (_evaluateFun) _evaluateFun(time, dst);
                break;
        }
    }

protected:
    AnimationCurve() = default;
    ~AnimationCurve() override {
        delete[] _keytime;
        delete[] _value;
    }

    // -1 when no pair of neighbouring keys brackets the time.
    int findKeyIndex(float time) const {
        int low = 0;
        // The last index that still has a right neighbour, which keeps mid + 1 inside the array.
        int high = _count - 2;
        while (low <= high) {
            const int mid = low + (high - low) / 2;
            if (_keytime[mid] <= time && _keytime[mid + 1] >= time) return mid;
            // A NaN time fails every comparison, so low climbs until the loop ends and -1 is
            // returned.
            if (_keytime[mid] > time)
                high = mid - 1;
            else
                low = mid + 1;
        }
        return -1;
    }

    // Key i starts at i * N.
    float* _value = nullptr;
    float* _keytime = nullptr;
    int _count = 0;
    // 12 bytes for N = 3, 16 for N = 4.
    int _componentSizeByte = N * static_cast<int>(sizeof(float));
    // Empty: nothing sets it.
    std::function<void(float, float*)> _evaluateFun;
};

}  // namespace cairn
