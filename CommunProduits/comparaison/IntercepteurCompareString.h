#pragma once

// The process-wide slot of the CompareString interceptor. While it holds one,
// the platform's locale-aware comparison entry is routed to it; emptying the
// slot puts back exactly the entry that was there before.
//
// Errors: filling the slot may raise std::bad_alloc (registering the slot's
// finalisation) before anything changes; emptying raises nothing.
// Ownership: the slot holds one counted reference to its interceptor, released
// when emptied or in the late finalisation phase; IntercepteurCompareString
// answers a new one.
// Threads: the slot is set and read on the main thread only; other threads
// compare through the entry, which reaches the interceptor without a lock or a
// reference: a comparison running on another thread while the slot is emptied
// may reach the released interceptor.

#include "comparaison/I_IntercepteurCompareString.h"
#include "objets/Reference.h"

namespace kv {

// The interceptor in place; null when the system answers.
TRef<IIntercepteurCompareString> IntercepteurCompareString() noexcept;

// Puts AIntercepteur in the slot, keeping it alive, or empties the slot with
// null, releasing the previous one. Main thread only. Emptying never raises.
void DefinirIntercepteurCompareString(TRef<IIntercepteurCompareString> AIntercepteur);

}  // namespace kv
