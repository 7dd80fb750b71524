#pragma once
// Made by tools/make_ui_images.py; do not edit. Grey-and-alpha PNG files as
// base64 text: the scroll bar's cap (12 x 6, the upper half of a disc) and
// body (12 x 1, opaque), and the page indicator's dot (32 x 32 disc).

namespace cairn {
namespace ui {
namespace embedded {

inline constexpr const char* kHalfCircleImage =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAAGCAQAAABd57cKAAAAPklEQVR42m2NuQ0AMAgDXTJCxmRPSsahMEZpEolzg44PhGJ0"
    "BksJVTZu9GHyJWUw07++LYNWNxy6uhHQw41qHwWAASn4VzYAAAAASUVORK5CYII=";
inline constexpr const char* kBodyImage =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAABCAQAAABA4oeyAAAADElEQVR42mP4jwMAACr8F+mGA+mEAAAAAElFTkSuQmCC";
inline constexpr const char* kCircleImage =
    "iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAQAAADZc7J/AAAAx0lEQVR42q2VuxHDIBBECQkog4ACXI46ogSKUqAiFFAAgYL1"
    "ybLHP5Axe0+JBq12OLiPgak8DhMSZmTsZHlLsuJq2u8lL+KCGkW++HMDi4gNZ2yisC2DgAU9LKKsGFywopdV1B8G4Y/fD4vw"
    "amA7N/8eiH0aRIwQHwb+x8m3b8QfBgmjpN3ANdKmhwJnJEUZJiaAWxBGCoVhNveKGyUbkCgY0CHQh0hfI51IdCrTxaRQznRD"
    "UWhpdFNVaOsKg0VhtCkM14HxfgUHdh1uSikBkQAAAABJRU5ErkJggg==";

}  // namespace embedded
}  // namespace ui
}  // namespace cairn
