#pragma once
// Whether the tests are built with the address or undefined-behaviour
// sanitizer, under which some faults cannot be made: its runtime needs file
// handles and address space of its own.

namespace vornalix {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

}  // namespace vornalix
