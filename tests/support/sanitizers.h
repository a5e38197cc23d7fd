#pragma once
// MERV_UNDER_SANITIZERS in a build under AddressSanitizer or ThreadSanitizer. Their shadow
// memory needs far more address space than any tight limit a test sets, so a test of such a
// limit is left out there: it would test the sanitizers, not merv.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MERV_UNDER_SANITIZERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MERV_UNDER_SANITIZERS 1
#endif
#endif
